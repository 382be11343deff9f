// Notices of the engines as message boxes.
#include "app/NoticeBox.h"

#include <optional>
#include <string>

#include "ui/Runtime.h"

namespace app {

ui::MsgBoxIcon BoxIconOf(quarantine::NoticeIcon icon) {
  switch (icon) {
    case quarantine::NoticeIcon::Information:
      return ui::MsgBoxIcon::Information;
    case quarantine::NoticeIcon::Exclamation:
      return ui::MsgBoxIcon::Exclamation;
    case quarantine::NoticeIcon::Error:
      return ui::MsgBoxIcon::Critical;
    case quarantine::NoticeIcon::Question:
      return ui::MsgBoxIcon::Question;
    case quarantine::NoticeIcon::None:
      break;
  }
  return ui::MsgBoxIcon::None;
}

ui::MsgBoxResult ShowNotice(ui::Form& owner, const quarantine::Notice& notice, ui::MsgBoxButtons buttons) {
  std::optional<std::string> caption;
  if (!notice.caption.empty()) caption = notice.caption;
  return owner.GetRuntime().MsgBox(notice.text, buttons, BoxIconOf(notice.icon), std::move(caption), &owner);
}

}  // namespace app
