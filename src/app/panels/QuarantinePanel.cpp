// The quarantine panel: its layout and handlers, through the quarantine store.
#include "app/panels/QuarantinePanel.h"

#include "app/Application.h"
#include "app/PathHelpers.h"
#include "app/panels/PanelLayout.h"
#include "app/panels/QuarantineTexts.h"
#include "events/engine/OutcomeEvents.h"
#include "views/NoticeBox.h"

namespace app {

// Turns the panel's buttons into operations on the quarantine store. Each handler checks the
// selection, calls the store, logs what succeeded, shows the boxes for the outcome and rereads the
// folder so that the list matches it; restoring and deleting everything ask for confirmation
// first. The constructor gives the list no folder, so Reread has to run before there are items to
// select.
QuarantinePanel::QuarantinePanel(ui::Form& form, Application& app)
    : form_(form), app_(app), Qrtna(Picture4, "Qrtna", app.Platform().files()), store_(app.Platform()) {
  Layout();
  Abutton9->onClick = [this] { Abutton9_Click(); };
  Abutton6->onClick = [this] { Abutton6_Click(); };
  Abutton7->onClick = [this] { Abutton7_Click(); };
}

void QuarantinePanel::Layout() {
  layout::PanelBox(Picture4);
  Picture4.SetVisible(false);
  layout::Heading(Label18, 12, 10, 300);
  lblviri.Move(12, 44, 200, 14);
  lblviri.SetBold(true);
  Qrtna.Move(12, 64, 460, 300);
  Qrtna.SetPattern(std::string(kItemPattern));
  Abutton6.Move(484, 64, 110, 30);
  Abutton7.Move(484, 102, 110, 30);
  Abutton9.Move(484, 140, 110, 30);
  Abutton8.Move(484, 334, 110, 30);
  Label27.Move(12, 372, 580, 30);
}

std::string QuarantinePanel::SelectedItem() {
  std::string item = Qrtna.FileName();
  // An empty result means the user has already been told, so callers just return without a box of
  // their own.
  if (item.empty()) views::ShowNotice(form_, kNoSelectionNotice);
  return item;
}

void QuarantinePanel::ShowAll(const std::vector<views::Notice>& notices) {
  for (const views::Notice& notice : notices) views::ShowNotice(form_, notice);
}

void QuarantinePanel::Reread() {
  Qrtna.SetPath(platform::WithTrailingSeparator(store_.Folder(), app_.Platform().files().Separator()));
}

void QuarantinePanel::Abutton9_Click() {
  const std::string item = SelectedItem();
  if (item.empty()) return;
  if (views::ShowNotice(form_, kRestoreQuestion, ui::MsgBoxButtons::YesNo) != ui::MsgBoxResult::Yes) return;
  const quarantine::RestoreOutcome outcome = store_.Restore(item);
  if (outcome.status == quarantine::RestoreStatus::Restored) {
    // The path is built from the name the store reports, which differs from the item's when the
    // file had to be renamed.
    const std::string restored = platform::JoinPath(app_.Platform().files(), store_.Folder(), outcome.restoredName);
    events::WriteToLog(app_.Platform().eventLog(), events::RestoreEvent(item, restored, false));
  }
  // A restore that succeeded can still bring up boxes, for a changed name or for an item that
  // could not be deleted.
  ShowAll(NoticesOf(outcome));
  Reread();
}

void QuarantinePanel::Abutton6_Click() {
  const std::string item = SelectedItem();
  if (item.empty()) return;
  // The store deletes first, and the event is written only on Deleted, so an item that survives is
  // not logged as gone.
  const quarantine::DeleteStatus status = store_.DeleteItem(item).status;
  if (status == quarantine::DeleteStatus::Deleted) {
    events::WriteToLog(app_.Platform().eventLog(), events::DeleteEvent(item));
  }
  ShowAll(NoticesOf(status));
  Reread();
}

void QuarantinePanel::Abutton7_Click() {
  // The selection only serves as a gate here: its name is dropped, and DeleteAll is not limited to
  // it.
  if (SelectedItem().empty()) return;
  if (views::ShowNotice(form_, kDeleteAllQuestion, ui::MsgBoxButtons::YesNo) != ui::MsgBoxResult::Yes) return;
  const quarantine::DeleteAllOutcome outcome = store_.DeleteAll();
  // Writes one event for each item that was really deleted; survivors appear only in the box that
  // follows.
  for (const std::string& deleted : outcome.deleted) {
    events::WriteToLog(app_.Platform().eventLog(), events::DeleteEvent(deleted));
  }
  views::ShowNotice(form_, NoticeOf(outcome));
  Reread();
}

}  // namespace app
