// The firewall window "防火墙": the machine's TCP connections with their programs,
// refreshed when the number of connections changes, and on request checked against
// the rule store, raising the connection alert for each listed program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "firewall/engine/ConnectionCapture.h"
#include "firewall/engine/ConnectionTable.h"
#include "firewall/engine/TcpEntries.h"
#include "firewall/forms/FireDetect.h"
#include "platform/Platform.h"
#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/FormSlot.h"
#include "ui/Icon.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/Timer.h"
#include "views/AbuttonView.h"

namespace firewall {

/// The texts of the list's first two columns.
inline constexpr const char* kUnknownProgram = "未知";
inline constexpr const char* kInbound = "流入";
inline constexpr const char* kOutbound = "流出";

/// The first column: the part of the path after its last separator; "未知" when empty.
std::string ProgramColumnText(const platform::Files& files, const std::string& path);
/// The second column: "流入" when the two ports are the same non-empty text, else "流出".
std::string DirectionText(const ConnectionRecord& record);

class Firewall final : public ui::Form {
 public:
  /// `alert` holds the connection alert (whose data control reads the rule store);
  /// `listing`, when given, is run in place of the system's listing command.
  Firewall(ui::Runtime& runtime, platform::Platform& platform, ui::FormSlot<FireDetect>& alert,
           std::optional<ListingCommand> listing = std::nullopt);

  ui::Label Label3{*this, "Label3", "防火墙"};
  ui::Label Label1{*this, "Label1", "防火墙主要侦测监视来自互联网上非法的链接，保护您的网络安全！ "};
  ui::ListView ListView1{*this, "ListView1"};
  ui::Hosted<views::AbuttonView> Abutton1{*this, "Abutton1", "扫描监视"};
  ui::Hosted<views::AbuttonView> Abutton2{*this, "Abutton2", "刷新"};
  ui::Hosted<views::AbuttonView> Abutton3{*this, "Abutton3", "终止连接"};
  ui::Hosted<views::AbuttonView> Abutton4{*this, "Abutton4", "退出"};
  ui::PictureBox pic32{*this, "pic32"};
  ui::PictureBox pic16{*this, "pic16"};
  ui::Timer Timer1{*this, "Timer1", 3000, true};
  ui::ImageList iml32{32, 32};
  ui::ImageList iml16{16, 16};

  // --- The hidden menu: never shown, its items reachable from code ---
  ui::Menu Menu{*this, "Menu", "Menu"};
  ui::Menu Refreshlist{Menu, "Refreshlist", "刷新"};
  ui::Menu ViewCon{Menu, "ViewCon", "查看连接"};
  ui::Menu ShowPop{Menu, "ShowPop", "显示弹出"};
  ui::Menu AutoFresh{Menu, "AutoFresh", "自动刷新"};
  ui::Menu ExitProg{Menu, "ExitProg", "退出(&E)"};

  /// The connections of the last fill.
  const ConnectionTable& Connections() const { return table_; }
  /// The row count seen at the last timer tick (Tablenum).
  uint32_t Tablenum() const { return tablenum_; }

  // --- Methods ---
  /// Refills the list from a fresh capture.
  void RefreshConnection();
  /// Refills the list and raises the alert for each connection whose program the
  /// rule store lists.
  void Scanner();
  /// True when the rule store lists `key` (trimmed); a failed lookup shows its box and
  /// gives false. Loads the alert window (its data control) when it is not loaded.
  bool trustApl(const std::string& key);
  /// Puts the seven columns back at the widths of a refresh (W: the list's width).
  void RebuildColumns();

  // --- Handlers ---
  void Form_Load();
  /// Refreshes when the system's TCP row count differs from the last tick's.
  void Timer1_Timer();
  /// "扫描监视": Scanner. A press while a fill runs is kept and runs once the fill is
  /// over, as does "刷新"'s.
  void Abutton1_Click();
  void Abutton2_Click();
  /// Blocks the owner of the selected row's connection; nothing without a selection.
  void Abutton3_Click();
  void Abutton4_Click() { Hide(); }
  void AutoFresh_Click();
  void ShowPop_Click() { ShowPop.SetChecked(!ShowPop.Checked()); }

 private:
  void Layout();
  void Wire();
  void InitialColumns();
  /// The fill both methods share; a fill asked for while one runs is dropped (the
  /// timer's), then the buttons' presses kept meanwhile are run.
  void Fill(bool scan);
  void FillOnce(bool scan);
  void RunKeptPresses();
  void Yield();

  platform::Platform& platform_;
  ui::FormSlot<FireDetect>& alert_;
  std::optional<ListingCommand> listing_;
  ConnectionTable table_;
  TcpEntryCounter counter_;
  uint32_t tablenum_ = 0;
  bool filling_ = false;
  /// "扫描监视" and "刷新" pressed while a fill ran.
  bool scanKept_ = false;
  bool refreshKept_ = false;
};

}  // namespace firewall
