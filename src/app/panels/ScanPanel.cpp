// The scan panel: its layout and handlers (start and stop, browse, the walk's labels
// and rows, and delete, quarantine and tick-all on the result rows).
#include "app/panels/ScanPanel.h"

#include <algorithm>
#include <vector>
#include "app/panels/QuarantineTexts.h"
#include "app/panels/ScanPanelTexts.h"

#include "app/Application.h"
#include "app/FolderPicker.h"
#include "app/panels/PanelLayout.h"
#include "events/engine/OutcomeEvents.h"
#include "scanner/engine/DetectionTexts.h"
#include "scanner/engine/ResultActions.h"
#include "views/Artwork.h"
#include "views/NoticeBox.h"

namespace app {
namespace {

// The third icon of ImlVir (index 2) marks a result row.
constexpr int kDetectionIcon = 2;

}  // namespace

ScanPanel::ScanPanel(ui::Form& form, Application& app)
    : form_(form), app_(app), scanning_(app.Platform(), app.Signatures()), store_(app.Platform()) {
  scanning_.UseHashes(&app.Hashes());
  Layout();
  Command2->onClick = [this] { Command2_Click(); };
  Command5->onClick = [this] { Command5_Click(); };
  C->onClick = [this] { C_Click(); };
  Abutton4->onClick = [this] { Abutton4_Click(); };
  Check1.onClick = [this] { Check1_Click(); };
}

void ScanPanel::Layout() {
  using namespace layout;
  // Labels that show data (paths, names, counts) show '&' as it is.
  for (ui::Label* data :
       {&Label59, &lblScan, &lblVir, &JumlahFile, &JumlahDirectori, &lblFile, &lblCount, &lblFound, &lblCleaned}) {
    data->SetUseMnemonic(false);
  }
  for (int i = 0; i < 3; ++i) ImlVir.Add(ui::Icon::FromPixels(views::art::ThreatGlyph(), views::art::kTransparent));
  PanelBox(PicScanner);
  Heading(Label32, 12, 10, 300);
  Scanner.Move(0, 40, kPanelWidth, kHeight - 40);
  Scanner.SetBorder(ui::BorderStyle::None);
  Scanner.SetBackColor(kWhite);
  Text1.Move(12, 6, 398, 22);
  Command5.Move(418, 2, 84, 30);
  Command2.Move(508, 2, 85, 30);
  ListView1.Move(12, 40, 581, 200);
  ListView1.SetCheckBoxes(true);
  ListView1.SetSmallIcons(&ImlVir);
  ListView1.AddColumn("威胁名称", 130);
  ListView1.AddColumn("位置 ", 200);
  ListView1.AddColumn("报告", 60);
  ListView1.AddColumn("日期/时间", 110);
  ListView1.AddColumn("大小 [ 字节]", 77);
  Label2.Move(12, 248, 60, 14);
  Label59.Move(76, 248, 300, 14);
  lblVir.Move(400, 248, 193, 14);
  lblVir.SetAlign(ui::Alignment::Right);
  lblVir.SetForeColor(gfx::colors::Red);
  Label1.Move(12, 268, 60, 14);
  lblScan.Move(76, 268, 517, 14);
  lblScan.SetWordWrap(false);
  Label56.Move(12, 288, 60, 14);
  JumlahFile.Move(76, 288, 80, 14);
  Label55.Move(170, 288, 60, 14);
  JumlahDirectori.Move(234, 288, 80, 14);
  Label3.Move(330, 288, 40, 14);
  lblFile.Move(374, 288, 120, 14);
  C.Move(12, 310, 84, 30);
  Abutton4.Move(104, 310, 84, 30);
  Check1.Move(200, 316, 80, 18);
  Picture5.Move(0, kHeight - 40 - 24, kPanelWidth, 24);
  Picture5.SetBackColor(gfx::SystemColor(gfx::sys::ButtonFace));
  lblCount.Move(8, 5, 60, 14);
  lblCount.SetToolTip("Количество проверенных объектов");
  lblFound.Move(80, 5, 60, 14);
  lblFound.SetToolTip("Количество найденных угроз");
  lblCleaned.Move(152, 5, 60, 14);
  lblCleaned.SetToolTip("Количество вылеченных");
}

void ScanPanel::Command2_Click() {
  const bool stopRequest = Command2->Caption() == kStopCaption;
  bool reported = false;
  if (!stopRequest) {
    // A stop must work whatever Text1 holds by now, so the folder is checked only
    // when a scan is to start. A folder that is not there would otherwise end as a
    // clean scan of nothing.
    const std::string folder = Text1.Text();
    if (folder.empty() || !app_.Platform().files().IsDirectory(folder)) {
      form_.GetRuntime().MsgBox(std::string(kEmptyPathText), ui::MsgBoxButtons::Ok, ui::MsgBoxIcon::Critical,
                                std::string(kBoxCaption), &form_);
      scanning_.ResetCounters();
      return;
    }
    Command2->SetCaption(std::string(kStopCaption));
    ListView1.Clear();
    matches_.clear();
    lblScan_Change();
    progressPace_.Reset();
    const uint64_t stopsBefore = stopsDone_;
    ScanFolder(folder);
    // The stop's click wrote this walk's counts; what was counted after its reset
    // is not this walk's total.
    reported = stopsDone_ != stopsBefore;
    // Closed or ending while it ran: no window is left to report to.
    if (!form_.IsLoaded() || form_.GetRuntime().EndRequested()) {
      Command2->SetCaption(std::string(kScanCaption));
      scanning_.ResetCounters();
      return;
    }
  }
  Command2->SetCaption(std::string(kScanCaption));
  if (stopRequest) ++stopsDone_;
  if (!reported) {
    JumlahFile.SetCaption(std::to_string(scanning_.ScannedObjectCount()));
    JumlahDirectori.SetCaption(std::to_string(scanning_.ScannedFolderCount()));
  }
  form_.GetRuntime().MsgBox(std::string(kScanDoneText), ui::MsgBoxButtons::Ok, ui::MsgBoxIcon::Information,
                            std::string(kBoxCaption), &form_);
  scanning_.ResetCounters();
}

void ScanPanel::Command5_Click() {
  const std::string folder = BrowseForFolder(form_.GetRuntime(), &form_, std::string(kBrowseTitle));
  if (folder.empty()) return;
  Text1.SetText(folder);
  Command2.SetEnabled(true);
}

void ScanPanel::lblScan_Change() { lblVir.SetCaption(ThreatCountText(static_cast<uint64_t>(ListView1.Count()))); }

void ScanPanel::ScanFolder(const std::string& path) {
  scanning_.ScanFolder(path, *this);
  // The last entry and the final counts, whenever the last tick came.
  if (form_.IsLoaded()) ShowProgress();
}

void ScanPanel::ShowProgress() {
  if (!progressPace_.TakeChanges()) return;
  lblScan.SetCaption(walkPath_);
  lblScan_Change();
  Label59.SetCaption(CountsText(walkObjects_, walkFolders_));
}

bool ScanPanel::ShouldStop() {
  return Command2->Caption() != kStopCaption || !form_.IsLoaded() || form_.GetRuntime().EndRequested();
}

void ScanPanel::OnEntry(std::string_view path) {
  walkPath_.assign(path);
  progressPace_.Changed();
}

void ScanPanel::OnDetection(const scanner::Detection& detection) {
  platform::Shell& shell = app_.Platform().shell();
  shell.Beep(800, 80);
  shell.Beep(500, 80);
  ui::ListItem row;
  row.text = detection.threatName;
  row.subItems = {detection.path, std::string(kDetectedReport), detection.dateTime, detection.sizeText};
  row.smallIcon = kDetectionIcon;
  row.tag = std::to_string(++rowSerial_);
  matches_[row.tag] = Match{detection.fingerprint, detection.root, detection.digest};
  events::WriteToLog(app_.Platform().eventLog(), events::DetectionEvent(detection, nullptr));
  ListView1.AddItem(std::move(row));
  // The count follows the rows at once; waiting for the next entry would leave the
  // last detection of a scan uncounted.
  lblScan_Change();
  // A threat is shown the moment it is found: the next yield draws the labels beside
  // its row and lets the list paint, whatever the pace.
  progressPace_.ChangedUrgently();
}

void ScanPanel::OnEntryDone(uint64_t objects, uint64_t folders) {
  walkObjects_ = objects;
  walkFolders_ = folders;
  progressPace_.Changed();
}

// Window events run at the pace the labels are drawn: often enough that a click on
// "停止" is taken within a few tens of milliseconds, seldom enough that the walk does
// not spend its time in the message queue.
void ScanPanel::Yield() {
  if (!progressPace_.Due(form_.GetRuntime().NowMs())) return;
  ShowProgress();
  form_.GetRuntime().DoEvents();
}

void ScanPanel::C_Click() {
  std::vector<size_t> removed = scanner::DeleteSelectedDetections(app_.Platform().files(), DetectionRows());
  // From the last: earlier indices stay valid.
  std::sort(removed.rbegin(), removed.rend());
  for (size_t index : removed) ListView1.RemoveItem(static_cast<int>(index));
  if (!removed.empty()) lblScan_Change();
}

void ScanPanel::Check1_Click() {
  const bool checked = Check1.Value() == ui::CheckState::Checked;
  for (int row = 0; row < ListView1.Count(); ++row) ListView1.SetChecked(row, checked);
}

void ScanPanel::RemoveRowTagged(const std::string& tag) {
  const auto& items = ListView1.Items();
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const ui::ListItem& item) { return item.tag == tag; });
  if (found != items.end()) ListView1.RemoveItem(static_cast<int>(found - items.begin()));
}

std::vector<scanner::DetectionRow> ScanPanel::DetectionRows() const {
  std::vector<scanner::DetectionRow> rows;
  for (const ui::ListItem& item : ListView1.Items()) {
    const auto match = matches_.find(item.tag);
    rows.push_back({item.Cell(1), item.selected, item.checked,
                    match != matches_.end() ? match->second.fingerprint : std::string(),
                    match != matches_.end() ? match->second.root : std::string(),
                    match != matches_.end() ? match->second.digest : std::nullopt});
  }
  return rows;
}

void ScanPanel::QuarantineCheckedDetections() {
  const std::vector<scanner::DetectionRow> rows = DetectionRows();
  std::vector<std::string> tags;
  std::vector<std::string> threats;
  for (const ui::ListItem& item : ListView1.Items()) {
    tags.push_back(item.tag);
    threats.push_back(item.text);
  }
  bool itemAdded = false;
  scanner::QuarantineCheckedDetections(
      store_, rows, [this] { form_.GetRuntime().DoEvents(); },
      [&](size_t index, const quarantine::QuarantineOutcome& outcome) {
        scanner::Detection detection;
        detection.threatName = threats[index];
        detection.path = rows[index].path;
        detection.fingerprint = rows[index].fingerprint;
        events::WriteToLog(app_.Platform().eventLog(), events::DetectionEvent(detection, &outcome));
        views::ShowNotice(form_, NoticeOf(outcome));
        // A copy whose original stayed is an item too; its row stays with the file.
        if (!outcome.itemName.empty()) itemAdded = true;
        if (!outcome.Quarantined()) return;
        RemoveRowTagged(tags[index]);
        lblScan_Change();
      });
  // The quarantine panel shows the new items without waiting for the next activation.
  if (itemAdded && onQuarantined) onQuarantined();
}

}  // namespace app
