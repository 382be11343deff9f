// The protection console's window, AddTrayIcon, the tray icon's messages and its menu.
#include "protection/forms/FrmTest.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConsoleFixture.h"

namespace protection::testing {
namespace {

// Drives the console form as a user would and checks what can be seen from outside: captions,
// visibility, tray icon, popup menus, message boxes and recorded host calls. Fetching the console
// loads it, and that alone shows the window, starts its timers and puts an icon in the tray.
// Started then hides the window, which is the state the tray tests begin from. Menu choices are
// queued on the backend before the tray message that opens the menu.
TEST_F(ConsoleTest, WindowIsLaidOutAsTheConsole) {
  FrmTest& f = console.Get();
  EXPECT_EQ(f.Caption(), "主动防御");
  EXPECT_EQ(f.Border(), ui::FormBorder::FixedSingle);
  EXPECT_FALSE(f.ControlBox());
  EXPECT_FALSE(f.MinButton());
  EXPECT_FALSE(f.MaxButton());
  EXPECT_EQ(f.StartPosition(), ui::StartUpPosition::CenterScreen);
  // Its load switched protection on.
  EXPECT_EQ(f.Command4->Caption(), "Stop RTP");
  EXPECT_EQ(f.Abutton1->Caption(), "隐藏");
  EXPECT_EQ(f.Abutton1.ToolTip(), "退出主动防御...");
  EXPECT_EQ(f.Label41.Caption(), "引擎版本:        V.2");
  EXPECT_EQ(f.Label43.Caption(), "V.2.0.1.0");
  EXPECT_EQ(f.lblPathText.Border(), ui::BorderStyle::FixedSingle);
  EXPECT_TRUE(f.lblMonme.GetFont().bold);
  EXPECT_EQ(f.lblMonme.GetFont().points, 12);
  // Working controls and the two menus never show; no menu bar.
  EXPECT_FALSE(f.lstBox.Visible());
  EXPECT_FALSE(f.bbb.Visible());
  EXPECT_FALSE(f.Menu.Visible());
  EXPECT_EQ(f.tmTgu.Interval(), 1500);
  EXPECT_TRUE(f.tmTgu.IsRunning());
  EXPECT_EQ(f.tmrProcRef.Interval(), 100);
  EXPECT_TRUE(f.tmrProcRef.IsRunning());
  // Every control sits inside its container.
  ui::ForEachControl(f, [&](ui::Control& c) {
    // Timers and hidden controls are skipped, since only what is displayed has to fit.
    if (c.Kind() == ui::ControlKind::Timer || !c.Visible()) return;
    // A null parent means the control sits directly on the form, so its right and bottom edges are
    // measured against the form's client area instead of another control.
    const ui::Control* parent = c.Parent().AsControl();
    const ui::Size box = parent ? ui::Size{parent->Width(), parent->Height()} : f.ClientSize();
    EXPECT_LE(c.Left() + c.Width(), box.width) << c.Name();
    EXPECT_LE(c.Top() + c.Height(), box.height) << c.Name();
  });
}

TEST_F(ConsoleTest, LoadShowsTheConsoleZeroesTheCountersAndMakesItTopmost) {
  bool visibleAtEndOfLoad = false;
  FrmTest* seen = nullptr;
  console.Get();  // loads
  seen = console.IfLoaded();
  ASSERT_NE(seen, nullptr);
  visibleAtEndOfLoad = seen->Visible();
  EXPECT_TRUE(visibleAtEndOfLoad);
  EXPECT_TRUE(seen->Topmost());
  // lblCountVir is missing from this list because the load already raises it; it is checked
  // separately below.
  for (ui::Label* counter : {&seen->lblFoundVir, &seen->lblZabl, &seen->lblCleanedVir, &seen->lblDeleteVir})
    EXPECT_EQ(counter->Caption(), "0") << counter->Name();
  // The full pass of switching on looked at Kestrix itself: once listed, once checked.
  EXPECT_EQ(seen->lblCountVir.Caption(), "2");
  // The load's watch pass counted the processes after the first.
  EXPECT_EQ(seen->lblProcRun.Caption(), "1");
  // The icon is there after the load alone, without AddTrayIcon having been called.
  EXPECT_EQ(backend.TrayIcons().size(), 1u);
}

TEST_F(ConsoleTest, TheDatabaseRowsOfTheCounterFrameStayEmpty) {
  platform.fakeMachine().SetEnglishMonths(true);
  ListThreat(5, "Trojan.A");
  ListThreat(6, "Trojan.B");
  for (bool loaded : {true, false}) {
    SCOPED_TRACE(loaded ? "a database" : "no database");
    // Set before Get, because the form reads the host while it loads. The Unload and Pump at the
    // end of the round clear the form away, so the second round loads the console anew with the
    // other value.
    host.loaded = loaded;
    FrmTest& f = console.Get();
    EXPECT_EQ(f.Label33.Caption(), "病毒库统计");
    EXPECT_EQ(f.Label15.Caption(), "最近更新");
    EXPECT_EQ(f.Label34.Caption(), "");
    EXPECT_EQ(f.Label32.Caption(), "");
    console.Unload();
    driver.Pump();
  }
}

TEST_F(ConsoleTest, AddTrayIconLeavesTheConsoleHiddenWithOneIcon) {
  FrmTest& f = Started();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_FALSE(f.Visible());
  ui::TrayIcon& tray = Tray();
  EXPECT_EQ(tray.Tip(), "正在实时扫描中 - Kestrix");
  EXPECT_FALSE(tray.GetIcon().IsEmpty());
  // The number of icons would still be 1 if a repeated call removed the icon and added it again.
  // Comparing the running total of adds rules that out as well.
  const int adds = backend.TrayAdds();
  AddTrayIcon(console);
  AddTrayIcon(console);
  EXPECT_EQ(backend.TrayIcons().size(), 1u);
  EXPECT_EQ(backend.TrayAdds(), adds);
  EXPECT_FALSE(f.Visible());
}

struct TrayCase {
  ui::TrayMouse message;
  bool opensMenu;
  std::vector<std::string> calls;
};

TEST_F(ConsoleTest, TrayMessagesOpenTheMenuOrTheMainWindowOrNothing) {
  const TrayCase cases[] = {
      {ui::TrayMouse::RightUp, true, {}}, {ui::TrayMouse::LeftDoubleClick, false, {"ShowMainWindow"}},
      {ui::TrayMouse::Move, false, {}},   {ui::TrayMouse::LeftDown, false, {}},
      {ui::TrayMouse::LeftUp, false, {}}, {ui::TrayMouse::RightDown, false, {}},
  };
  Started();
  for (const TrayCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.message));
    host.calls.clear();
    // The backend keeps the popups of earlier rounds, so each case compares the growth: one more
    // for RightUp, none for the other messages.
    const size_t popups = backend.Popups().size();
    ASSERT_TRUE(driver.Tray(Tray(), c.message));
    EXPECT_EQ(backend.Popups().size(), popups + (c.opensMenu ? 1 : 0));
    EXPECT_EQ(host.calls, c.calls);
  }
  // RightUp is the first case and the only one that opens a menu, so the last popup recorded is
  // still the one from that round.
  ASSERT_FALSE(backend.Popups().empty());
  EXPECT_EQ(backend.Popups().back().menuName, "Menu");
  EXPECT_EQ(backend.Popups().back().visibleItems,
            (std::vector<std::string>{"还原主界面", "更新病毒库", "关于", "退出程序"}));
}

TEST_F(ConsoleTest, TrayMenuItemsDoTheirWork) {
  Started();
  // The choice must be queued before the tray message, as the popup takes its answer while it is
  // being opened.
  backend.ChooseInNextPopup("MnStart");
  driver.Tray(Tray(), ui::TrayMouse::RightUp);
  backend.ChooseInNextPopup("MnAbout");
  driver.Tray(Tray(), ui::TrayMouse::RightUp);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"ShowMainWindow", "ShowAbout"}));

  backend.ChooseInNextPopup("MnUpdate");
  driver.Tray(Tray(), ui::TrayMouse::RightUp);
  // Updating shows a message box that points to the host's website address; the two earlier
  // choices opened no box, so exactly one is expected here.
  ASSERT_EQ(backend.Boxes().size(), 1u);
  EXPECT_EQ(backend.Boxes()[0].text, "请访问 https://www.kestrix.example/");
  EXPECT_EQ(backend.Boxes()[0].caption, "Kestrix");
  EXPECT_EQ(backend.Boxes()[0].icon, ui::MsgBoxIcon::Information);
}

TEST_F(ConsoleTest, ExitRemovesTheTrayIconAndEndsTheProgram) {
  Started();
  backend.ChooseInNextPopup("MnEprogram");
  driver.Tray(Tray(), ui::TrayMouse::RightUp);
  // The recording host does not really end anything, so the icon can only have gone because the
  // console removed it itself.
  EXPECT_TRUE(backend.TrayIcons().empty());
  EXPECT_EQ(host.calls, std::vector<std::string>{"EndProgram"});
}

TEST_F(ConsoleTest, HideButtonBeepsSixRisingTonesAndHidesTheConsole) {
  FrmTest& f = Started();
  // Started leaves the console hidden. Without this call the check for a hidden window would hold
  // before the button was even clicked.
  f.Show();
  ASSERT_TRUE(driver.Click(f.Abutton1));
  using Tone = platform::fake::FakeShell::Tone;
  // The first number climbs by 100 from 1500 to 2000, which gives six tones, each with 20 as its
  // second number.
  EXPECT_EQ(platform.fakeShell().beeps,
            (std::vector<Tone>{{1500, 20}, {1600, 20}, {1700, 20}, {1800, 20}, {1900, 20}, {2000, 20}}));
  EXPECT_FALSE(f.Visible());
  // Hiding must leave the icon in place, since the tray menu is how the hidden console is reached
  // again.
  EXPECT_EQ(backend.TrayIcons().size(), 1u);
}

}  // namespace
}  // namespace protection::testing
