// The scan panel's handlers: start and stop, browse, the walk's labels and rows, and
// delete, quarantine and tick-all on the result rows.
#include "app/ScanPanel.h"

#include <algorithm>
#include <vector>

#include "app/Application.h"
#include "app/ModBFF.h"
#include "app/NoticeBox.h"
#include "app/ZEQ.h"
#include "scanner/ModThread.h"
#include "scanner/ScanTexts.h"

namespace app {
namespace {

// Icon 3 of ImlVir marks a result row.
constexpr int kDetectionIcon = 2;

}  // namespace

ScanPanel::ScanPanel(ZEQ& zeq, Application& app)
    : zeq_(zeq), app_(app), scanning_(app.Platform(), app.Signatures()), store_(app.Platform()) {}

void ScanPanel::Command2_Click() {
  const bool stopRequest = zeq_.Command2->Caption() == scanner::kStopCaption;
  bool reported = false;
  if (!stopRequest) {
    // A stop must work whatever Text1 holds by now, so the folder is checked only
    // when a scan is to start. A folder that is not there would otherwise end as a
    // clean scan of nothing.
    const std::string folder = zeq_.Text1.Text();
    if (folder.empty() || !app_.Platform().files().IsDirectory(folder)) {
      zeq_.GetRuntime().MsgBox(std::string(scanner::kEmptyPathText), ui::MsgBoxButtons::Ok, ui::MsgBoxIcon::Critical,
                               std::string(scanner::kBoxCaption), &zeq_);
      scanning_.ResetCounters();
      return;
    }
    zeq_.Command2->SetCaption(std::string(scanner::kStopCaption));
    zeq_.ListView1.Clear();
    lblScan_Change();
    const uint64_t stopsBefore = stopsDone_;
    ScanFolder(folder);
    // The stop's click wrote this walk's counts; what was counted after its reset
    // is not this walk's total.
    reported = stopsDone_ != stopsBefore;
    // Closed or ending while it ran: no window is left to report to.
    if (!zeq_.IsLoaded() || zeq_.GetRuntime().EndRequested()) {
      zeq_.Command2->SetCaption(std::string(scanner::kScanCaption));
      scanning_.ResetCounters();
      return;
    }
  }
  zeq_.Command2->SetCaption(std::string(scanner::kScanCaption));
  if (stopRequest) ++stopsDone_;
  if (!reported) {
    zeq_.JumlahFile.SetCaption(std::to_string(scanning_.ScannedObjectCount()));
    zeq_.JumlahDirectori.SetCaption(std::to_string(scanning_.ScannedFolderCount()));
  }
  zeq_.GetRuntime().MsgBox(std::string(scanner::kScanDoneText), ui::MsgBoxButtons::Ok, ui::MsgBoxIcon::Information,
                           std::string(scanner::kBoxCaption), &zeq_);
  scanning_.ResetCounters();
}

void ScanPanel::Command5_Click() {
  const std::string folder = BrowseForFolder(zeq_.GetRuntime(), &zeq_, std::string(scanner::kBrowseTitle));
  if (folder.empty()) return;
  zeq_.Text1.SetText(folder);
  zeq_.Command2.SetEnabled(true);
}

void ScanPanel::lblScan_Change() {
  zeq_.lblVir.SetCaption(scanner::ThreatCountText(static_cast<uint64_t>(zeq_.ListView1.Count())));
}

void ScanPanel::ScanFolder(const std::string& path) { scanning_.ScanFolder(path, *this); }

bool ScanPanel::ShouldStop() {
  return zeq_.Command2->Caption() != scanner::kStopCaption || !zeq_.IsLoaded() || zeq_.GetRuntime().EndRequested();
}

void ScanPanel::OnEntry(std::string_view path) {
  zeq_.lblScan.SetCaption(std::string(path));
  lblScan_Change();
}

void ScanPanel::OnDetection(const scanner::Detection& detection) {
  platform::Shell& shell = app_.Platform().shell();
  shell.Beep(800, 80);
  shell.Beep(500, 80);
  ui::ListItem row;
  row.text = detection.threatName;
  row.subItems = {detection.path, std::string(scanner::kDetectedReport), detection.dateTime, detection.sizeText};
  row.smallIcon = kDetectionIcon;
  row.tag = std::to_string(++rowSerial_);
  zeq_.ListView1.AddItem(std::move(row));
  // The count follows the rows at once; waiting for the next entry would leave the
  // last detection of a scan uncounted.
  lblScan_Change();
}

void ScanPanel::OnEntryDone(uint64_t objects, uint64_t folders) {
  zeq_.Label59.SetCaption(scanner::CountsText(objects, folders));
}

void ScanPanel::Yield() { zeq_.GetRuntime().DoEvents(); }

void ScanPanel::C_Click() {
  std::vector<scanner::DetectionRow> rows;
  for (const ui::ListItem& item : zeq_.ListView1.Items()) rows.push_back({item.Cell(1), item.selected, item.checked});
  std::vector<size_t> removed = scanner::DeleteSelectedDetections(app_.Platform().files(), rows);
  // From the last: earlier indices stay valid.
  std::sort(removed.rbegin(), removed.rend());
  for (size_t index : removed) zeq_.ListView1.RemoveItem(static_cast<int>(index));
  if (!removed.empty()) lblScan_Change();
}

void ScanPanel::Check1_Click() {
  const bool checked = zeq_.Check1.Value() == ui::CheckState::Checked;
  for (int row = 0; row < zeq_.ListView1.Count(); ++row) zeq_.ListView1.SetChecked(row, checked);
}

void ScanPanel::RemoveRowTagged(const std::string& tag) {
  const auto& items = zeq_.ListView1.Items();
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const ui::ListItem& item) { return item.tag == tag; });
  if (found != items.end()) zeq_.ListView1.RemoveItem(static_cast<int>(found - items.begin()));
}

void ScanPanel::QuarantineCheckedDetections() {
  std::vector<scanner::DetectionRow> rows;
  std::vector<std::string> tags;
  for (const ui::ListItem& item : zeq_.ListView1.Items()) {
    rows.push_back({item.Cell(1), item.selected, item.checked});
    tags.push_back(item.tag);
  }
  bool moved = false;
  scanner::QuarantineCheckedDetections(
      store_, rows, [this] { zeq_.GetRuntime().DoEvents(); },
      [&](size_t index, const quarantine::QuarantineOutcome& outcome) {
        ShowNotice(zeq_, outcome.notice);
        if (!outcome.quarantined) return;
        moved = true;
        RemoveRowTagged(tags[index]);
        lblScan_Change();
      });
  // The quarantine panel shows the new items without waiting for the next activation.
  if (moved) zeq_.Qrtna.Refresh();
}

}  // namespace app
