// The quarantine panel's handlers, through the quarantine store.
#include "app/QuarantinePanel.h"

#include "app/Application.h"
#include "app/ModHandleMain.h"
#include "app/NoticeBox.h"
#include "app/ZEQ.h"
#include "quarantine/QuarantineTexts.h"

namespace app {

QuarantinePanel::QuarantinePanel(ZEQ& zeq, Application& app) : zeq_(zeq), app_(app), store_(app.Platform()) {}

std::string QuarantinePanel::SelectedItem() {
  std::string item = zeq_.Qrtna.FileName();
  if (item.empty()) ShowNotice(zeq_, quarantine::kNoSelectionNotice);
  return item;
}

void QuarantinePanel::ShowAll(const std::vector<quarantine::Notice>& notices) {
  for (const quarantine::Notice& notice : notices) ShowNotice(zeq_, notice);
}

void QuarantinePanel::Reread() {
  zeq_.Qrtna.SetPath(AddTrailingSeparator(store_.Folder(), app_.Platform().files().Separator()));
}

void QuarantinePanel::Abutton9_Click() {
  const std::string item = SelectedItem();
  if (item.empty()) return;
  if (ShowNotice(zeq_, quarantine::kRestoreQuestion, ui::MsgBoxButtons::YesNo) != ui::MsgBoxResult::Yes) return;
  ShowAll(store_.Restore(item).notices);
  Reread();
}

void QuarantinePanel::Abutton6_Click() {
  const std::string item = SelectedItem();
  if (item.empty()) return;
  ShowAll(store_.DeleteItem(item).notices);
  Reread();
}

void QuarantinePanel::Abutton7_Click() {
  if (SelectedItem().empty()) return;
  if (ShowNotice(zeq_, quarantine::kDeleteAllQuestion, ui::MsgBoxButtons::YesNo) != ui::MsgBoxResult::Yes) return;
  ShowAll(store_.DeleteAll().notices);
  Reread();
}

}  // namespace app
