// The real-time protection console "主动防御": its window with the counters, the
// state line and the buttons, the tray icon with its menu, and the hidden working controls.
#pragma once

#include <cstdint>

#include "platform/Platform.h"
#include "protection/engine/ProcessWatch.h"
#include "protection/engine/ProtectionHost.h"
#include "protection/engine/ThreatResponse.h"
#include "protection/forms/ConsoleHost.h"
#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/ListBox.h"
#include "ui/Menu.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"
#include "views/AbuttonView.h"

namespace protection {

/// The tray icon's tip.
inline constexpr const char* kTrayTip = "正在实时扫描中 - Kestrix";

/// The console owns the switch ProtectionOn and the watch; the engines report to it
/// (ProtectionHost), and it turns their reports into its counters, the alert and boxes.
class FrmTest final : public ui::Form, private ProtectionHost {
 public:
  FrmTest(ui::Runtime& runtime, platform::Platform& platform, ConsoleHost& host);
  ~FrmTest() override;

  /// ProtectionOn: the switch's state.
  bool ProtectionIsOn() const { return protectionOn_; }
  ProcessWatch& Watch() { return watch_; }

  /// The icon in the notification area; AddTrayIcon puts it there.
  ui::TrayIcon& SysTray() { return tray_; }

  // --- Upper part: description and versions ---
  ui::Label Label40{*this, "Label40",
                    "主动防御系统是一个病毒监控组件，该功能可以实时扫描计算机内存文件，即刻发现计算机中的危害！"};
  ui::Label Label41{*this, "Label41", "引擎版本:        V.2"};
  ui::Label Label42{*this, "Label42", "RUD 版本：        "};
  ui::Label Label43{*this, "Label43", "V.2.0.1.0"};
  ui::Image Image11{*this, "Image11"};
  ui::Label Label39{*this, "Label39", "防御控制"};

  // --- The counter frame (ProtectionCounters) ---
  ui::Frame Frame1{*this, "Frame1", "统计"};
  ui::Label Label12{Frame1, "Label12", "当前扫描状态"};
  ui::Label lblCountVir{Frame1, "lblCountVir"};
  ui::Label Label38{Frame1, "Label38", "进程运行状态"};
  ui::Label lblProcRun{Frame1, "lblProcRun"};
  ui::Label Label37{Frame1, "Label37", "删除"};
  ui::Label lblFoundVir{Frame1, "lblFoundVir"};
  ui::Label Label36{Frame1, "Label36", "移动"};
  ui::Label lblZabl{Frame1, "lblZabl"};
  ui::Label Label35{Frame1, "Label35", "隔离"};
  ui::Label lblCleanedVir{Frame1, "lblCleanedVir"};
  ui::Label Label11{Frame1, "Label11", "大小 [ 字节 ]"};
  ui::Label lblDeleteVir{Frame1, "lblDeleteVir"};
  /// Label34 and Label32 stay empty: the database's size and date are the signature
  /// panel's, in its own words, and a second way of writing them here only confused.
  ui::Label Label33{Frame1, "Label33", "病毒库统计"};
  ui::Label Label34{Frame1, "Label34"};
  ui::Label Label15{Frame1, "Label15", "最近更新"};
  ui::Label Label32{Frame1, "Label32"};

  // --- State line, switch and hide button ---
  ui::Label Label10{*this, "Label10", "实时保护状态"};
  ui::Label lblMonme{*this, "lblMonme"};
  ui::Hosted<views::AbuttonView> Command4{*this, "Command4", "Start RTP"};
  /// Hides the console to the tray; captioned like the notice's own hide button, so
  /// that it is more than a blank box.
  ui::Hosted<views::AbuttonView> Abutton1{*this, "Abutton1", "隐藏"};
  ui::Label lblPathText{*this, "lblPathText"};

  // --- Hidden working controls ---
  ui::ListBox lstBox{*this, "lstBox"};
  ui::Timer tmTgu{*this, "tmTgu", 1500, true};
  ui::Timer tmrProcRef{*this, "tmrProcRef", 100, false};

  // --- Menus, none of them in a menu bar ---
  ui::Menu bbb{*this, "bbb", "bbb"};
  ui::Menu l3{bbb, "l3", "Start"};
  ui::Menu Menu{*this, "Menu", "Menu"};
  ui::Menu MnStart{Menu, "MnStart", "还原主界面"};
  ui::Menu MnUpdate{Menu, "MnUpdate", "更新病毒库"};
  ui::Menu MnAbout{Menu, "MnAbout", "关于"};
  ui::Menu MnEprogram{Menu, "MnEprogram", "退出程序"};

  // --- Handlers ---
  /// Adds the tray icon, zeroes the counters, shows the console, records the running
  /// programs and switches protection on.
  void Form_Load();
  /// The switch: turns ProtectionOn over. On: the full pass, the notice, the watch
  /// timer; a switch turned again during the full pass leaves the later one in force.
  void l3_Click();
  void Command4_Click() { l3_Click(); }
  /// One watch pass.
  void tmrProcRef_Timer() { watch_.WatchProcesses(); }
  /// The full pass.
  void Check_activitiproc() { watch_.Check_activitiproc(); }
  /// Counts its ticks: the database's date is checked at the second, the timer stops
  /// at the seventh.
  void tmTgu_Timer();
  /// A database dated after today: a box saying the clock cannot be right.
  void CheckDatabaseDate();
  /// The tray icon's mouse messages: right button up opens the menu, a left double
  /// click shows the main window, the rest do nothing.
  void Form_MouseMove(ui::TrayMouse message);
  void Abutton1_Click();
  void MnStart_Click() { host_.ShowMainWindow(); }
  void MnUpdate_Click();
  void MnAbout_Click() { host_.ShowAbout(); }
  /// Takes the icon out of the notification area and ends the program.
  void MnEprogram_Click();

 private:
  void Layout();
  /// Shows the notice (loading it when it is not up) with these texts.
  void ShowNotice(const std::string& title, const std::string& text, bool protectionActive);

  // ProtectionHost
  bool ProtectionOn() const override;
  void PumpEvents() override;
  void ResetLookedAt() override;
  void CountLookedAt() override;
  void ShowCheckedPath(std::string_view path) override;
  void ThreatFound(const ThreatReport& report) override;
  void QuarantineFailed(const ThreatReport& report) override;
  void FileDeleted(const ThreatReport& report) override;
  void RaiseAlert() override;
  /// The file's outcome: "移动" counts a container written, the alert's action row
  /// says what became of the file. A threat whose program could not be ended (left
  /// suspended where the system suspends) is told in the notice.
  void ThreatHandled(const ThreatReport& report) override;
  void ShowProcessCount(size_t count) override;
  void ModuleListRebuilt(const std::vector<std::string>& lines) override;
  void FullPassFailed(const base::Error& error) override;

  platform::Platform& platform_;
  ConsoleHost& host_;
  ui::TrayIcon tray_;
  ThreatResponse response_;
  ProcessWatch watch_;
  bool protectionOn_ = false;
  uint64_t switches_ = 0;
  uint8_t dateTicks_ = 0;
};

}  // namespace protection
