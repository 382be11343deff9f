// Notices as modal message boxes of a window.
#include "views/NoticeBox.h"

#include <optional>
#include <string>

#include "ui/Runtime.h"

namespace views {

ui::MsgBoxIcon BoxIconOf(NoticeIcon icon) {
  switch (icon) {
    case NoticeIcon::Information: return ui::MsgBoxIcon::Information;
    case NoticeIcon::Exclamation: return ui::MsgBoxIcon::Exclamation;
    case NoticeIcon::Error: return ui::MsgBoxIcon::Critical;
    case NoticeIcon::Question: return ui::MsgBoxIcon::Question;
    case NoticeIcon::None: break;
  }
  return ui::MsgBoxIcon::None;
}

ui::MsgBoxResult ShowNotice(ui::Form& owner, const Notice& notice, ui::MsgBoxButtons buttons) {
  std::optional<std::string> caption;
  if (!notice.caption.empty()) caption = notice.caption;
  return owner.GetRuntime().MsgBox(notice.text, buttons, BoxIconOf(notice.icon), std::move(caption), &owner);
}

}  // namespace views
