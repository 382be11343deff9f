// The main window: the navigation column, the panels of the right-hand area (home,
// scan, quarantine, registry, signatures), the menu bar and the window's load and
// activate steps.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "protection/views/AbuttonView.h"
#include "protection/views/ProgressBarView.h"
#include "ui/BasicControls.h"
#include "ui/ControlArray.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/Icon.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/Timer.h"

namespace app {

class Application;
class QuarantinePanel;
class ScanPanel;

/// The panels of the right-hand area that the commands switch between.
enum class Panel { Scan, Home, Quarantine, Registry };

class ZEQ final : public ui::Form {
 public:
  explicit ZEQ(Application& app);
  ~ZEQ() override;

 private:
  Application& app_;

 public:
  /// The window's flags: policy boxes loaded; a policy box changed since then.
  bool cekLoad = false;
  bool CekSetting = false;

  /// Raised by Message(): the threat response shows its alert window through it.
  std::function<void()> onMessage;

  // --- Image lists ---
  ui::ImageList ImageList2{16, 16};
  ui::ImageList ImlVir{16, 16};

  // --- Navigation column, the backdrop of the whole window ---
  ui::PictureBox ZEQGuardAntiTrojan{*this, "ZEQGuardAntiTrojan"};
  ui::Label Label20{ZEQGuardAntiTrojan, "Label20", "Kestrix"};
  ui::Label Label44{ZEQGuardAntiTrojan, "Label44", "简单,快速清除您计算机隐藏的风险！"};
  ui::Hosted<views::AbuttonView> a1{ZEQGuardAntiTrojan, "a1", "正在扫描"};
  ui::Hosted<views::AbuttonView> a3{ZEQGuardAntiTrojan, "a3", "控制面板"};
  ui::Hosted<views::AbuttonView> a2{ZEQGuardAntiTrojan, "a2", "注册表修复"};
  ui::Frame Frame1{ZEQGuardAntiTrojan, "Frame1", "统计"};
  ui::Label Label30{Frame1, "Label30", "版本"};
  ui::Label Label47{Frame1, "Label47", "V1.0.3"};
  ui::Label Label28{Frame1, "Label28", "最近更新 "};
  ui::Label Label49{Frame1, "Label49", "2012-02-26"};

  // --- Scan panel (lowest of the right-hand panels) ---
  ui::PictureBox PicScanner{*this, "PicScanner"};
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

  // --- Quarantine panel ---
  ui::PictureBox Picture4{*this, "Picture4"};
  ui::Label Label18{Picture4, "Label18", "病毒隔离"};
  ui::Label lblviri{Picture4, "lblviri", "隔离病毒状态"};
  ui::FileListBox Qrtna;
  ui::Hosted<views::AbuttonView> Abutton6{Picture4, "Abutton6", "删除所选"};
  ui::Hosted<views::AbuttonView> Abutton7{Picture4, "Abutton7", "删除全部"};
  ui::Hosted<views::AbuttonView> Abutton9{Picture4, "Abutton9", "还原"};
  ui::Hosted<views::AbuttonView> Abutton8{Picture4, "Abutton8", "返回主界面"};
  ui::Label Label27{Picture4, "Label27", "选择一个或多个文件进行删除或从隔离中还原[ 隔离文件 ]"};

  // --- Registry panel: repair, policy tweaks, autorun removal ---
  ui::PictureBox RegistryFixer{*this, "RegistryFixer"};
  ui::Label Label11{RegistryFixer, "Label11", "注册表修复和设置"};
  ui::Label Label12{RegistryFixer, "Label12", "注册表修复状态  :"};
  ui::Hosted<views::ProgressBarView> PBFix{RegistryFixer, "PBFix"};
  ui::Label LblFixed{RegistryFixer, "LblFixed"};
  ui::Hosted<views::AbuttonView> Abutton3{RegistryFixer, "Abutton3", "修复注册表"};
  ui::Hosted<views::AbuttonView> Abutton5{RegistryFixer, "Abutton5", "删除自动运行"};
  ui::Timer Fixed{RegistryFixer, "Fixed", 70, false};

  // --- Signature panel (filled, never shown) ---
  ui::PictureBox Picture3{*this, "Picture3"};
  ui::PictureBox Signature{Picture3, "Signature"};
  ui::Label Label6{Signature, "Label6", "病毒库"};
  ui::ListView lstVirus{Signature, "lstVirus"};
  ui::Label Label7{Signature, "Label7", "统计病毒 :"};
  ui::Label lblVirusCount{Signature, "lblVirusCount", "N/A"};
  ui::Label Label8{Signature, "Label8", "最新更新      :"};
  ui::Label lblLastUpdate{Signature, "lblLastUpdate", "N/A"};
  ui::Frame Frame3{Signature, "Frame3", "病毒信息 :"};
  ui::Label Label5{Frame3, "Label5", "线程名 :"};
  ui::Label lblname1{Frame3, "lblname1"};
  ui::Label Label45{Frame3, "Label45", "线程类型 :"};
  ui::Label lbltype2{Frame3, "lbltype2"};
  ui::Label Label9{Frame3, "Label9", "文件类型    :"};
  ui::Label Label4{Frame3, "Label4", "危险度        :"};
  ui::Label Label54{Frame3, "Label54", "作者      :"};
  ui::Hosted<views::AbuttonView> Abutton1{Signature, "Abutton1", "在线更新"};
  ui::Hosted<views::AbuttonView> Abutton2{Signature, "Abutton2", "离线更新"};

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
  /// The four white frames of the policy boxes (0 to 3) on the registry panel and
  /// the version frame (13) on the home panel.
  ui::ControlArray<ui::Frame> fraEmpty{"fraEmpty"};
  /// The 36 policy boxes and the apply / tick all / clear all buttons.
  ui::ControlArray<ui::CheckBox> chkSystem{"chkSystem"};
  ui::ControlArray<ui::CommandButton> cmdTweak{"cmdTweak"};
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
  /// Splits the clicked threat name into its kind and name.
  void lstVirus_ItemClick(int row);

 private:
  void Layout();
  void LayoutNavigation();
  void LayoutScanner();
  void LayoutQuarantine();
  void LayoutRegistry();
  void LayoutSignature();
  void LayoutHome();
  void Wire();

  // The scan and quarantine panels' handlers and state. Declared last, so that they
  // go before the controls they use.
  std::unique_ptr<ScanPanel> scanPanel_;
  std::unique_ptr<QuarantinePanel> quarantinePanel_;
};

}  // namespace app
