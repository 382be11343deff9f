// The scan panel of the main window: the scan button's start and stop, the browse
// button, the live labels and result rows of a scan, and the actions on the rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quarantine/QuarantineStore.h"
#include "scanner/ModScanning.h"

namespace app {

class Application;
class ZEQ;

/// Runs on the user-interface thread. A scan runs inside the click on Command2 and
/// lets window events run after every entry, so every handler here may be entered
/// again while a scan (or a quarantine) is suspended in such a yield.
class ScanPanel final : private scanner::ScanObserver {
 public:
  ScanPanel(ZEQ& zeq, Application& app);

  /// Command2. Idle ("扫描"): a Text1 that is empty or names no folder gets the box
  /// "路径未找到！ !"; otherwise the caption becomes "停止", the rows are cleared, the
  /// tree is walked, and the counts and "病毒扫描完成 !" follow. While a scan runs
  /// ("停止"), a click stops it: the caption goes back to "扫描", the counts are written
  /// and the box shown at once; the suspended scan then ends and shows its box again.
  /// The counts are reset after every click.
  void Command2_Click();
  /// Command5: the folder picker; a chosen folder goes into Text1. Cancel does nothing.
  void Command5_Click();
  /// lblScan changed: lblVir shows the number of rows ("3 病毒").
  void lblScan_Change();
  /// C: deletes the file of every selected row and removes those rows, whether the
  /// file could be deleted or not. No box.
  void C_Click();
  /// Abutton4: quarantines the checked rows (QuarantineCheckedDetections).
  void Abutton4_Click() { QuarantineCheckedDetections(); }
  /// Check1: ticks every row when it is checked, clears every row otherwise.
  void Check1_Click();

  /// Walks the folder tree at `path` into the panel: lblScan and Label59 follow the
  /// walk, each detection beeps and adds its row. Returns when the walk is done or
  /// Command2 no longer reads "停止".
  void ScanFolder(const std::string& path);
  /// Quarantines the file of every checked row, in list order, as the rows stood when
  /// it began: the success box and the row's removal, or the failure box and the row
  /// kept. Events run once per file.
  void QuarantineCheckedDetections();

 private:
  // scanner::ScanObserver
  bool ShouldStop() override;
  void OnEntry(std::string_view path) override;
  void OnDetection(const scanner::Detection& detection) override;
  void OnEntryDone(uint64_t objects, uint64_t folders) override;
  void Yield() override;

  /// Removes the row that carries `tag`, wherever it is now; nothing when it is gone.
  void RemoveRowTagged(const std::string& tag);

  ZEQ& zeq_;
  Application& app_;
  scanner::ModScanning scanning_;
  quarantine::QuarantineStore store_;
  /// Gives each row a tag of its own, so that a row can be found again after the
  /// list changed beneath a suspended action.
  uint64_t rowSerial_ = 0;
  /// Stops carried out so far: a scan that sees it change knows that the stop's
  /// click already wrote the counts of its walk.
  uint64_t stopsDone_ = 0;
};

}  // namespace app
