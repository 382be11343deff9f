// The quarantine panel of the main window: its controls, and restore, delete the
// selected item and delete all, each followed by a fresh reading of the item list.
#pragma once

#include <string>
#include <vector>

#include "quarantine/engine/QuarantineStore.h"
#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/ListBox.h"
#include "views/AbuttonView.h"
#include "views/Notice.h"

namespace app {

class Application;

class QuarantinePanel final {
 public:
  /// Makes the panel's controls in `form` (hidden at first) and wires their handlers;
  /// Abutton8 (back to the home panel) is the window's to wire.
  QuarantinePanel(ui::Form& form, Application& app);

 private:
  ui::Form& form_;
  Application& app_;

 public:
  ui::PictureBox Picture4{form_, "Picture4"};
  ui::Label Label18{Picture4, "Label18", "病毒隔离"};
  ui::Label lblviri{Picture4, "lblviri", "隔离病毒状态"};
  ui::FileListBox Qrtna;
  ui::Hosted<views::AbuttonView> Abutton6{Picture4, "Abutton6", "删除所选"};
  ui::Hosted<views::AbuttonView> Abutton7{Picture4, "Abutton7", "删除全部"};
  ui::Hosted<views::AbuttonView> Abutton9{Picture4, "Abutton9", "还原"};
  ui::Hosted<views::AbuttonView> Abutton8{Picture4, "Abutton8", "返回主界面"};
  ui::Label Label27{Picture4, "Label27", "选择一个或多个文件进行删除或从隔离中还原[ 隔离文件 ]"};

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
  void Layout();
  /// The selected item's name; with none selected, shows the no-selection box and
  /// gives the empty text.
  std::string SelectedItem();
  void ShowAll(const std::vector<views::Notice>& notices);

  quarantine::QuarantineStore store_;
};

}  // namespace app
