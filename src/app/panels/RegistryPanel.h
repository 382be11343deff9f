// The registry panel of the main window: the repair's progress and buttons, the 36
// policy boxes with their apply / tick all / clear all buttons, and autorun removal.
#pragma once

#include <vector>

#include "repair/engine/PolicyTweaks.h"
#include "ui/BasicControls.h"
#include "ui/ControlArray.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/Timer.h"
#include "views/AbuttonView.h"
#include "views/ProgressBarView.h"

namespace app {

class Application;

class RegistryPanel final {
 public:
  /// Makes the panel's controls in `form` and wires their handlers.
  RegistryPanel(ui::Form& form, Application& app);

 private:
  ui::Form& form_;
  Application& app_;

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

  /// Abutton3: while the animation runs, stops it (nothing is repaired); otherwise,
  /// after "确认需要修复注册表 ?" is answered Yes, starts it from 0.
  void Abutton3_Click();
  /// Fixed, every 70 ms: fills PBFix by one; once full, repairs the registry and says
  /// how it went in LblFixed.
  void Fixed_Timer();
  /// Abutton5: autorun removal over every drive, then its box.
  void Abutton5_Click();
  /// Any policy box changed: after loading, the apply button is offered again.
  void chkSystem_Click();
  /// cmdTweak(0) applies, (1) ticks all, (2) clears all.
  void cmdTweak_Click(int index);

  /// Sets every box from the registry (at each load of the main window).
  void LoadTweakStates();
  /// Writes every box to the registry, then refreshes the shell's icons. The boxes and
  /// the three buttons are disabled while the values are written.
  void Apply();
  /// Ticks (Cek) or clears (Clear) every box; each change counts as a click.
  void Cek();
  void Clear();

  /// True once the boxes were loaded; a box set from code before then is no change.
  bool cekLoad() const { return cekLoad_; }
  /// True after the first box change since loading.
  bool CekSetting() const { return cekSetting_; }

 private:
  void Layout();
  void Wire();
  std::vector<repair::BoxState> BoxStates() const;
  void SetTweaksEnabled(bool enabled);

  bool cekLoad_ = false;
  bool cekSetting_ = false;
};

}  // namespace app
