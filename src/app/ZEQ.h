// The main window: the navigation column, the home panel, the other panels of the
// right-hand area (scan, quarantine, registry, signatures; each a class of its own),
// the menu bar and the window's load and activate steps.
#pragma once

#include <functional>
#include <string>

#include "KestrixVersion.h"
#include "app/panels/QuarantinePanel.h"
#include "app/panels/RegistryPanel.h"
#include "app/panels/ScanPanel.h"
#include "app/panels/SignaturePanel.h"
#include "ui/BasicControls.h"
#include "ui/ControlArray.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/Icon.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/Timer.h"
#include "views/AbuttonView.h"
#include "views/ProductSettings.h"

namespace app {

class Application;

/// The panels of the right-hand area that the commands switch between.
enum class Panel { Scan, Home, Quarantine, Registry };

class ZEQ final : public ui::Form {
 public:
  explicit ZEQ(Application& app);
  ~ZEQ() override;

 private:
  Application& app_;

 public:
  /// Raised by Message(): the threat response shows its alert window through it.
  std::function<void()> onMessage;

  // --- Navigation column, the backdrop of the whole window ---
  ui::PictureBox ZEQGuardAntiTrojan{*this, "ZEQGuardAntiTrojan"};
  ui::Label Label20{ZEQGuardAntiTrojan, "Label20", views::settings::kAppTitle};
  ui::Label Label44{ZEQGuardAntiTrojan, "Label44", "简单,快速清除您计算机隐藏的风险！"};
  ui::Hosted<views::AbuttonView> a1{ZEQGuardAntiTrojan, "a1", "正在扫描"};
  ui::Hosted<views::AbuttonView> a3{ZEQGuardAntiTrojan, "a3", "控制面板"};
  ui::Hosted<views::AbuttonView> a2{ZEQGuardAntiTrojan, "a2", "注册表修复"};
  ui::Frame Frame1{ZEQGuardAntiTrojan, "Frame1", "统计"};
  ui::Label Label30{Frame1, "Label30", "版本"};
  ui::Label Label47{Frame1, "Label47", "V" KESTRIX_VERSION};
  ui::Label Label28{Frame1, "Label28", "最近更新 "};
  ui::Label Label49{Frame1, "Label49", "2012-02-26"};

  // --- The right-hand panels, lowest first (their boxes stack in this order) ---
  ScanPanel scanPanel{*this, app_};
  QuarantinePanel quarantinePanel{*this, app_};
  RegistryPanel registryPanel{*this, app_};
  SignaturePanel signaturePanel{*this};

  // --- Home panel (topmost) ---
  ui::PictureBox ControlPanel{*this, "ControlPanel"};
  ui::Label Label25{ControlPanel, "Label25", "功能选项"};
  ui::Label Label26{ControlPanel, "Label26", "功能描述"};
  ui::Label Label53{ControlPanel, "Label53", "获取最新的病毒库以更好的保护您的计算机"};
  ui::Label Label14{ControlPanel, "Label14", "现在扫描"};
  ui::Label Label23{ControlPanel, "Label23", "隔离"};
  ui::Label Label17{ControlPanel, "Label17", "设置"};
  ui::Label Label16{ControlPanel, "Label16", "防火墙"};
  ui::Label Label10{ControlPanel, "Label10", "主动防御"};
  ui::Label Label22{ControlPanel, "Label22", "立即更新"};
  ui::Label Label21{ControlPanel, "Label21", "用户状态"};
  ui::Label Label19{ControlPanel, "Label19", "关于"};
  ui::Label Label51{ControlPanel, "Label51"};

  // --- Control arrays, filled by the layout. Declared after every box they sit in,
  // so that they go first when the window is destroyed. ---
  /// The version frame (13) on the home panel; the registry panel holds 0 to 3.
  ui::ControlArray<ui::Frame> fraEmpty{"fraEmpty"};
  /// The fixed component versions inside fraEmpty(13).
  ui::ControlArray<ui::Label> lblVersion{"lblVersion"};

  // --- Menu bar ---
  ui::Menu MnFile{*this, "MnFile", "文件"};
  ui::Menu MnExit{MnFile, "MnExit", "退出"};
  ui::Menu MnCS{*this, "MnCS", "组件"};
  ui::Menu MnPW{MnCS, "MnPW", "强力移除"};
  ui::Menu MnRX{MnCS, "MnRX", "注册表修复"};
  ui::Menu MnGuard{MnCS, "MnGuard", "主动防御"};
  ui::Menu MnFirewall{MnCS, "MnFirewall", "防火墙"};
  ui::Menu MnWT{*this, "MnWT", "系统工具"};
  ui::Menu MnPM{MnWT, "MnPM", "任务管理器"};
  ui::Menu MnRGD{MnWT, "MnRGD", "注册表"};
  ui::Menu MnSRE{MnWT, "MnSRE", "系统配置实用程序"};
  ui::Menu MnCMD{MnWT, "MnCMD", "命令提示符"};
  ui::Menu MnHelp{*this, "MnHelp", "帮助"};
  ui::Menu MnWP{MnHelp, "MnWP", "网站"};
  ui::Menu MnTutorial{MnHelp, "MnTutorial", "自述文件"};
  ui::Menu MnAbout{MnHelp, "MnAbout", "关于"};

  // --- Public methods ---
  /// Shows the threat alert without waiting (through onMessage); a main window
  /// that was not loaded is loaded, not shown.
  void Message();
  /// `mypath` with a trailing "\" (AddBackslash).
  std::string ahpath(const std::string& mypath) const;

  /// Shows exactly one panel of the right-hand area; the signature panel stays hidden.
  void ShowPanel(Panel panel);
  /// The panel in view.
  Panel CurrentPanel() const;

  // --- Handlers ---
  void Form_Load();
  void Form_Activate();
  void Label22_Click();
  void MnExit_Click() { Hide(); }
  void MnPM_Click();
  void MnRGD_Click();
  void MnSRE_Click();
  void MnCMD_Click();
  void MnTutorial_Click();

 private:
  void Layout();
  void LayoutNavigation();
  void LayoutHome();
  void Wire();
};

}  // namespace app
