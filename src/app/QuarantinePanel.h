// The quarantine panel of the main window: restore, delete the selected item and
// delete all, each followed by a fresh reading of the item list.
#pragma once

#include <string>
#include <vector>

#include "quarantine/Notice.h"
#include "quarantine/QuarantineStore.h"

namespace app {

class Application;
class ZEQ;

class QuarantinePanel final {
 public:
  QuarantinePanel(ZEQ& zeq, Application& app);

  /// Abutton9: after "确认要还原这个文件?" is answered Yes, restores the selected item
  /// into the quarantine folder, logs it and deletes the item. A missing or empty
  /// item, one that fails to decode or one that is no quarantine item is kept, with
  /// its box; nothing is logged then. With no selection: "文件没有找到或者没有选择文件.".
  void Abutton9_Click();
  /// Abutton6: logs the delete and deletes the selected item, without asking; an item
  /// that survives gets "File can't be deleted!". With no selection: the same box as above.
  void Abutton6_Click();
  /// Abutton7: with an item selected, after "确认需要清除全部目标?" is answered Yes,
  /// deletes every item and says so ("所有对象已经清除.", or how many survived).
  /// Nothing is logged. With no selection: the same box as above.
  void Abutton7_Click();

  /// Points the list at the quarantine folder, which reads it again: on each
  /// activation of the window and after every operation.
  void Reread();

 private:
  /// The selected item's name; with none selected, shows the no-selection box and
  /// gives the empty text.
  std::string SelectedItem();
  void ShowAll(const std::vector<quarantine::Notice>& notices);

  ZEQ& zeq_;
  Application& app_;
  quarantine::QuarantineStore store_;
};

}  // namespace app
