// The scan panel of the main window: its controls, the scan button's start and stop,
// the browse button, the live labels and result rows of a scan, and the actions on
// the rows.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Throttle.h"
#include "quarantine/engine/QuarantineStore.h"
#include "scanner/engine/ModScanning.h"
#include "scanner/engine/ResultActions.h"
#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/Icon.h"
#include "ui/ListView.h"
#include "views/AbuttonView.h"

namespace app {

class Application;

/// Runs on the user-interface thread. A scan runs inside the click on Command2 and
/// lets window events run between its entries (at the screen's pace, and at once
/// after a detection), so every handler here may be entered again while a scan (or a
/// quarantine) is suspended in such a yield.
class ScanPanel final : private scanner::ScanObserver {
 public:
  /// Makes the panel's controls in `form` (lowest of the right-hand panels) and wires
  /// their handlers.
  ScanPanel(ui::Form& form, Application& app);

 private:
  ui::Form& form_;
  Application& app_;

 public:
  /// Called after a quarantine moved at least one file, so that the quarantine list
  /// shows the new items without waiting for the next activation.
  std::function<void()> onQuarantined;

  ui::ImageList ImlVir{16, 16};
  ui::PictureBox PicScanner{form_, "PicScanner"};
  ui::Label Label32{PicScanner, "Label32", "扫描中"};
  ui::PictureBox Scanner{PicScanner, "Scanner"};
  ui::TextBox Text1{Scanner, "Text1"};
  ui::Hosted<views::AbuttonView> Command5{Scanner, "Command5", "浏览"};
  ui::Hosted<views::AbuttonView> Command2{Scanner, "Command2", "扫描"};
  ui::ListView ListView1{Scanner, "ListView1"};
  ui::Label Label2{Scanner, "Label2", "文件(s)"};
  ui::Label Label59{Scanner, "Label59"};
  ui::Label Label1{Scanner, "Label1", "对象扫描"};
  ui::Label lblScan{Scanner, "lblScan"};
  ui::Label lblVir{Scanner, "lblVir"};
  ui::Label Label56{Scanner, "Label56", "已扫描"};
  ui::Label JumlahFile{Scanner, "JumlahFile"};
  ui::Label Label55{Scanner, "Label55", "目录扫描"};
  ui::Label JumlahDirectori{Scanner, "JumlahDirectori"};
  ui::Label Label3{Scanner, "Label3", "威胁"};
  ui::Label lblFile{Scanner, "lblFile"};
  ui::Hosted<views::AbuttonView> C{Scanner, "C", "删除"};
  ui::Hosted<views::AbuttonView> Abutton4{Scanner, "Abutton4", "隔离"};
  ui::CheckBox Check1{Scanner, "Check1", "全选"};
  ui::PictureBox Picture5{Scanner, "Picture5"};
  ui::Label lblCount{Picture5, "lblCount", "0"};
  ui::Label lblFound{Picture5, "lblFound", "0"};
  ui::Label lblCleaned{Picture5, "lblCleaned", "0"};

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

  /// Walks the folder tree at `path` into the panel: each detection beeps and adds its
  /// row at once; lblScan and Label59 follow the walk at the screen's pace (see
  /// base::Throttle) and at each detection, and show the last entry and the counts
  /// when it returns. Returns when the walk is done or Command2 no longer reads "停止".
  void ScanFolder(const std::string& path);
  /// Quarantines the file of every checked row, in list order, as the rows stood when
  /// it began: the success box and the row's removal, or the failure box and the row
  /// kept. Events run once per file.
  void QuarantineCheckedDetections();

 private:
  void Layout();

  // scanner::ScanObserver
  bool ShouldStop() override;
  void OnEntry(std::string_view path) override;
  void OnDetection(const scanner::Detection& detection) override;
  void OnEntryDone(uint64_t objects, uint64_t folders) override;
  void Yield() override;

  /// Removes the row that carries `tag`, wherever it is now; nothing when it is gone.
  void RemoveRowTagged(const std::string& tag);
  /// lblScan and Label59 as the walk stands, when anything changed since they were
  /// last drawn.
  void ShowProgress();
  /// The rows as the result actions see them, in list order, with what the walk knew
  /// of each match.
  std::vector<scanner::DetectionRow> DetectionRows() const;

  scanner::ModScanning scanning_;
  quarantine::QuarantineStore store_;
  /// Gives each row a tag of its own, so that a row can be found again after the
  /// list changed beneath a suspended action.
  uint64_t rowSerial_ = 0;
  /// What the walk knew of each row's match, by tag: delete and quarantine reach the
  /// file from the folder the walk began in, and quarantine takes it only while it
  /// still is what matched.
  struct Match {
    std::string fingerprint;
    std::string root;
    std::optional<platform::Digest> digest;
  };
  std::map<std::string, Match> matches_;
  /// Stops carried out so far: a scan that sees it change knows that the stop's
  /// click already wrote the counts of its walk.
  uint64_t stopsDone_ = 0;
  /// The walk as it stands, drawn into lblScan and Label59 by ShowProgress: setting a
  /// label per entry made the panel repaint far more often than a screen shows.
  std::string walkPath_;
  uint64_t walkObjects_ = 0;
  uint64_t walkFolders_ = 0;
  base::Throttle progressPace_;
};

}  // namespace app
