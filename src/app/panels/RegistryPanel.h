// The registry panel of the main window: the repair's progress and buttons, the 36
// policy boxes with their apply / tick all / clear all buttons, and autorun removal.
#pragma once

#include "ui/BasicControls.h"
#include "ui/ControlArray.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/Timer.h"
#include "views/AbuttonView.h"
#include "views/ProgressBarView.h"

namespace app {

class RegistryPanel final {
 public:
  /// Makes the panel's controls in `form`.
  explicit RegistryPanel(ui::Form& form);

 private:
  ui::Form& form_;

 public:
  ui::PictureBox RegistryFixer{form_, "RegistryFixer"};
  ui::Label Label11{RegistryFixer, "Label11", "注册表修复和设置"};
  ui::Label Label12{RegistryFixer, "Label12", "注册表修复状态  :"};
  ui::Hosted<views::ProgressBarView> PBFix{RegistryFixer, "PBFix"};
  ui::Label LblFixed{RegistryFixer, "LblFixed"};
  ui::Hosted<views::AbuttonView> Abutton3{RegistryFixer, "Abutton3", "修复注册表"};
  ui::Hosted<views::AbuttonView> Abutton5{RegistryFixer, "Abutton5", "删除自动运行"};
  ui::Timer Fixed{RegistryFixer, "Fixed", 70, false};

  // Control arrays, filled by the layout. Declared after the box they sit in, so that
  // they go first when the panel is destroyed.
  /// The four white frames of the policy boxes (0 to 3).
  ui::ControlArray<ui::Frame> fraEmpty{"fraEmpty"};
  /// The 36 policy boxes, tagged with the registry value each stands for.
  ui::ControlArray<ui::CheckBox> chkSystem{"chkSystem"};
  /// Apply, tick all, clear all.
  ui::ControlArray<ui::CommandButton> cmdTweak{"cmdTweak"};

 private:
  void Layout();
};

}  // namespace app
