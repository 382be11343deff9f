// The main window: its load and activate steps, the panel commands, the menus and
// links that open windows, the single-instance test, hiding and closing.
#include <functional>
#include <string>

#include "AppFixture.h"
#include "processes/forms/PowerRemoval.h"

namespace app::testing {
namespace {

// Drives the main window through the headless driver, as a user would with clicks, menu choices
// and the tray, and reads the result from the window, the recorded boxes and the fake shell. Each
// test starts from a running program with a two-record signature database, and most then open the
// window from the tray. Exit only hides the window, so a reference to it stays good and its state
// survives; Close unloads it, and the next showing builds its state again. The last tests walk the
// whole control tree and check layout, clipping and colours.
class MainWindowTest : public AppTest {
 protected:
  void SetUp() override {
    // The database goes in before start-up. Tests below rely on its two records: lstVirus holds 2
    // rows and lblVirusCount reads "2".
    InstallDatabase({"Trojan.Agent.X1", "Worm.Foo"});
    StartUp();
  }
  /// Which of the switched boxes are visible, as a text: S(canner) C(ontrolPanel)
  /// G (Signature) 3 (Picture3) R(egistryFixer) 4 (Picture4).
  static std::string Switched(const ZEQ& z) {
    // Letters are added in a fixed order, so one comparison checks both what shows and what does
    // not. A freshly opened window gives "CR", because the registry box lies visible under the
    // home panel; after a command for the home panel it must be "C" alone. PicScanner has no
    // letter, since it stays visible with every panel.
    std::string s;
    if (z.scanPanel.Scanner.Visible()) s += 'S';
    if (z.ControlPanel.Visible()) s += 'C';
    if (z.signaturePanel.Signature.Visible()) s += 'G';
    if (z.signaturePanel.Picture3.Visible()) s += '3';
    if (z.registryPanel.RegistryFixer.Visible()) s += 'R';
    if (z.quarantinePanel.Picture4.Visible()) s += '4';
    return s;
  }
};

TEST_F(MainWindowTest, OpensFromTheTrayOnTheHomePanel) {
  ZEQ& z = OpenMainWindow();
  EXPECT_TRUE(z.Visible());
  EXPECT_EQ(z.Caption(), "Kestrix - 1.0.3  BETA");
  EXPECT_FALSE(z.MaxButton());
  EXPECT_EQ(z.BackColor(), gfx::colors::White);
  EXPECT_EQ(z.StartPosition(), ui::StartUpPosition::CenterScreen);
  EXPECT_EQ(z.CurrentPanel(), Panel::Home);
  // The home panel over the registry panel over the scan panel; signatures hidden.
  EXPECT_TRUE(z.ControlPanel.Visible());
  EXPECT_TRUE(z.registryPanel.RegistryFixer.Visible());
  EXPECT_TRUE(z.scanPanel.PicScanner.Visible());
  EXPECT_FALSE(z.signaturePanel.Picture3.Visible());
  EXPECT_FALSE(z.quarantinePanel.Picture4.Visible());
  // Load steps: signature panel filled, apply button off, flags as after loading.
  EXPECT_EQ(z.signaturePanel.lstVirus.Count(), 2);
  EXPECT_FALSE(z.registryPanel.cmdTweak[0].Enabled());
}

struct CommandCase {
  const char* name;
  // Returns what the driver returns: false when the control could not be used, as when its panel
  // is not showing.
  std::function<bool(ui::headless::Driver&, ZEQ&)> use;
  Panel shown;
};

TEST_F(MainWindowTest, EachCommandShowsExactlyItsPanel) {
  using D = ui::headless::Driver;
  const CommandCase cases[] = {
      {"a1", [](D& d, ZEQ& z) { return d.Click(z.a1); }, Panel::Scan},
      {"Label14", [](D& d, ZEQ& z) { return d.Click(z.Label14); }, Panel::Scan},
      {"Label23", [](D& d, ZEQ& z) { return d.Click(z.Label23); }, Panel::Quarantine},
      {"a3", [](D& d, ZEQ& z) { return d.Click(z.a3); }, Panel::Home},
      {"Abutton8", [](D& d, ZEQ& z) { return d.Click(z.quarantinePanel.Abutton8); }, Panel::Home},
      {"Label17", [](D& d, ZEQ& z) { return d.Click(z.Label17); }, Panel::Registry},
      {"a2", [](D& d, ZEQ& z) { return d.Click(z.a2); }, Panel::Registry},
      {"MnRX", [](D& d, ZEQ& z) { return d.Choose(z.MnRX); }, Panel::Registry},
  };
  const std::pair<Panel, const char*> expected[] = {
      {Panel::Scan, "S"}, {Panel::Home, "C"}, {Panel::Quarantine, "4"}, {Panel::Registry, "R"}};
  ZEQ& z = OpenMainWindow();
  // From every panel a command can be given on (Abutton8 only from the quarantine
  // panel, the home links only from the home panel).
  for (const CommandCase& c : cases) {
    // Eight commands from four starting panels make 32 pairs, each traced by command name and
    // panel number.
    for (Panel from : {Panel::Scan, Panel::Home, Panel::Quarantine, Panel::Registry}) {
      // The start is set directly and not by a click, so a pair does not depend on what the pair
      // before it left showing.
      z.ShowPanel(from);
      SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(static_cast<int>(from)));
      // A refused command has changed nothing, so there is no result to compare for this pair.
      if (!c.use(driver, z)) continue;
      EXPECT_EQ(z.CurrentPanel(), c.shown);
      for (auto [panel, switched] : expected)
        if (panel == c.shown) {
          // Comparing the whole text also catches a box left over from the starting panel: "S4"
          // instead of "S" would mean that the quarantine box was not hidden.
          EXPECT_EQ(Switched(z), switched);
        }
      EXPECT_TRUE(z.scanPanel.PicScanner.Visible());
    }
  }
}

TEST_F(MainWindowTest, QuarantineThenScanShowsTheScanPanel) {
  ZEQ& z = OpenMainWindow();
  ASSERT_TRUE(driver.Click(z.Label23));
  // Goes straight from one panel to the other, without the home panel in between to hide the
  // quarantine box.
  ASSERT_TRUE(driver.Click(z.a1));
  EXPECT_FALSE(z.quarantinePanel.Picture4.Visible());
  EXPECT_TRUE(z.scanPanel.Scanner.Visible());
  EXPECT_EQ(z.CurrentPanel(), Panel::Scan);
}

TEST_F(MainWindowTest, ExitHidesAndTheTrayBringsBackTheSamePanel) {
  ZEQ& z = OpenMainWindow();
  ASSERT_TRUE(driver.Click(z.a2));
  ASSERT_TRUE(driver.Choose(z.MnExit));
  // Exit is a hide: the form stays loaded, the program goes on running and the tray icon remains
  // as the way back.
  EXPECT_FALSE(z.Visible());
  EXPECT_TRUE(z.IsLoaded());
  EXPECT_FALSE(app.Runtime().EndRequested());
  EXPECT_EQ(backend.TrayIcons().size(), 1u);
  ZEQ& again = OpenMainWindow();
  // The same address shows that the form was not built anew, which is why it still stands on the
  // registry panel.
  EXPECT_EQ(&again, &z);
  EXPECT_TRUE(z.Visible());
  EXPECT_EQ(z.CurrentPanel(), Panel::Registry);
  // The tray menu's first item does the same.
  ASSERT_TRUE(driver.Choose(z.MnExit));
  // The choice is queued before the right click, because the popup opens and is answered while
  // that click is handled.
  backend.ChooseInNextPopup("MnStart");
  driver.Tray(Tray(), ui::TrayMouse::RightUp);
  EXPECT_TRUE(z.Visible());
}

TEST_F(MainWindowTest, ClosingUnloadsAndTheNextShowingStartsAfresh) {
  ZEQ& z = OpenMainWindow();
  ASSERT_TRUE(driver.Click(z.Label23));
  // Unlike Exit, Close unloads the form, so the test does not touch z again and takes a new
  // reference below.
  ASSERT_TRUE(driver.Close(z));
  EXPECT_FALSE(app.MainWindow().IsLoaded());
  EXPECT_FALSE(app.Runtime().EndRequested());
  // Lets work still queued on the loop finish before the window is opened again.
  loop().RunPending();
  ZEQ& fresh = OpenMainWindow();
  // Home and not Quarantine, the panel that was showing at the close. The list is filled once,
  // with 2 rows and not 4.
  EXPECT_EQ(fresh.CurrentPanel(), Panel::Home);
  EXPECT_EQ(fresh.signaturePanel.lstVirus.Count(), 2);
}

TEST_F(MainWindowTest, AnotherInstanceEndsTheProgramWhenTheMainWindowFirstLoads) {
  // The name must be taken before the second program runs, so that its first load of the main
  // window finds it held.
  platform.fakeMachine().HoldElsewhere("Kestrix.SingleInstance");
  // This copy of the program started after the other one.
  Application second{backend, platform};
  Main(second);
  loop().Advance(2000);
  // Drops boxes from start-up, so that the one counted below comes from ShowMainWindow.
  backend.ClearBoxes();
  second.ShowMainWindow();
  ASSERT_EQ(backend.Boxes().size(), 1u);
  EXPECT_EQ(backend.Boxes()[0].text, "Kestrix已经在您的计算机上运行！");
  EXPECT_EQ(backend.Boxes()[0].icon, ui::MsgBoxIcon::Critical);
  EXPECT_EQ(backend.Boxes()[0].buttons, ui::MsgBoxButtons::Ok);
  EXPECT_EQ(backend.Boxes()[0].caption, "Kestrix");
  EXPECT_TRUE(second.Runtime().EndRequested());
  // The form object stays loaded although the program is ending. The assertion also guards the two
  // dereferences that follow. The count caption still reads "N/A" there, while a full load of this
  // database would make it "2".
  ASSERT_NE(second.MainWindow().IfLoaded(), nullptr);
  EXPECT_FALSE(second.MainWindow().IfLoaded()->Visible());
  // Its other load steps never ran.
  EXPECT_EQ(second.MainWindow().IfLoaded()->signaturePanel.lblVirusCount.Caption(), "N/A");
}

TEST_F(MainWindowTest, MessageLoadsTheMainWindowWithoutShowingIt) {
  int alerts = 0;
  // Get loads the form and runs its load steps without showing it, hence the count "2" on a window
  // that was never visible.
  ZEQ& z = app.MainWindow().Get();
  z.onMessage = [&] { ++alerts; };
  z.Message();
  EXPECT_EQ(alerts, 1);
  EXPECT_TRUE(z.IsLoaded());
  EXPECT_FALSE(z.Visible());
  EXPECT_EQ(z.signaturePanel.lblVirusCount.Caption(), "2");
}

TEST_F(MainWindowTest, LinksAndMenusOpenTheirWindows) {
  ZEQ& z = OpenMainWindow();
  ASSERT_TRUE(driver.Click(z.Label21));
  EXPECT_TRUE(app.StatusForm()->Visible());
  ASSERT_TRUE(driver.Click(z.Label19));
  EXPECT_TRUE(app.AboutForm()->Visible());
  // Hidden again so that the next check proves that the menu opens the window, and does not just
  // see it left open by the link. The console below is treated the same way.
  app.AboutForm()->Hide();
  ASSERT_TRUE(driver.Choose(z.MnAbout));
  EXPECT_TRUE(app.AboutForm()->Visible());
  ASSERT_TRUE(driver.Click(z.Label10));
  EXPECT_TRUE(app.Console()->Visible());
  app.Console()->Hide();
  ASSERT_TRUE(driver.Choose(z.MnGuard));
  EXPECT_TRUE(app.Console()->Visible());
  EXPECT_TRUE(z.Visible());
  EXPECT_TRUE(backend.Boxes().empty());
}

TEST_F(MainWindowTest, PowerRemovalMenuOpensTheProcessManager) {
  ZEQ& z = OpenMainWindow();
  // Checked first, so that a manager found loaded afterwards must come from the menu command.
  EXPECT_FALSE(app.ProcessManager().IsLoaded());
  ASSERT_TRUE(driver.Choose(z.MnPW));
  processes::PowerRemoval* manager = app.ProcessManager().IfLoaded();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->Visible());
  EXPECT_TRUE(manager->Topmost());
  EXPECT_EQ(manager->lstView.Columns().size(), 12u);
  EXPECT_TRUE(z.Visible());
}

TEST_F(MainWindowTest, UpdateLinkNamesTheWebsite) {
  ZEQ& z = OpenMainWindow();
  ASSERT_TRUE(driver.Click(z.Label22));
  ASSERT_EQ(backend.Boxes().size(), 1u);
  EXPECT_EQ(backend.Boxes()[0].text, "请访问 https://www.kestrix.example/");
  EXPECT_EQ(backend.Boxes()[0].caption, "Kestrix");
  EXPECT_EQ(backend.Boxes()[0].icon, ui::MsgBoxIcon::Information);
}

TEST_F(MainWindowTest, WebsiteLinkAndMenuOpenTheAddressFromTheRootFolder) {
  ZEQ& z = OpenMainWindow();
  EXPECT_EQ(z.Label51.Caption(), "https://www.kestrix.example/");
  EXPECT_TRUE(z.Label51.GetFont().underline);
  ASSERT_TRUE(driver.Click(z.Label51));
  ASSERT_TRUE(driver.Choose(z.MnWP));
  // One opening from the link and one from the menu; both must carry the same address and working
  // folder.
  ASSERT_EQ(platform.fakeShell().opened.size(), 2u);
  for (const auto& opened : platform.fakeShell().opened) {
    EXPECT_EQ(opened.target, "https://www.kestrix.example/");
    EXPECT_EQ(opened.workingFolder, "C:\\");
  }
  EXPECT_TRUE(backend.Boxes().empty());
  // From here on the shell refuses. The box names the address but not the error number.
  platform.fakeShell().FailOpening(75);
  ASSERT_TRUE(driver.Choose(z.MnWP));
  ASSERT_EQ(backend.Boxes().size(), 1u);
  EXPECT_EQ(backend.Boxes()[0].text, "无法启动: https://www.kestrix.example/");
}

TEST_F(MainWindowTest, ActivatingReadsTheQuarantineFolder) {
  ASSERT_TRUE(platform.fakeFiles().AddFile("C:\\Kestrix\\Quarantine\\tool.exe.exe.zeq", "x").ok());
  ASSERT_TRUE(platform.fakeFiles().AddFile("C:\\Kestrix\\Quarantine\\notes.txt", "x").ok());
  ZEQ& z = OpenMainWindow();
  EXPECT_EQ(z.quarantinePanel.Qrtna.Path(), "C:\\Kestrix\\Quarantine\\");
  // notes.txt lies in the same folder but does not match the list's pattern "*.zeq".
  EXPECT_EQ(z.quarantinePanel.Qrtna.Items(), std::vector<std::string>{"tool.exe.exe.zeq"});
  ASSERT_TRUE(platform.fakeFiles().AddFile("C:\\Kestrix\\Quarantine\\a.js..js.zeq", "x").ok());
  // Hiding and opening again activates the window, which reads the folder anew: one item before,
  // two now. z stays valid because Exit does not unload.
  ASSERT_TRUE(driver.Choose(z.MnExit));
  OpenMainWindow();
  EXPECT_EQ(z.quarantinePanel.Qrtna.ListCount(), 2);
}

TEST_F(MainWindowTest, MenuBarHoldsTheFourMenusInOrder) {
  ZEQ& z = OpenMainWindow();
  std::vector<std::string> bar;
  // Menus() may also hold hidden menus, which do not appear on the bar, so only visible ones are
  // compared.
  for (ui::Menu* m : z.Menus())
    if (m->Visible()) bar.push_back(m->Caption());
  EXPECT_EQ(bar, (std::vector<std::string>{"文件", "组件", "系统工具", "帮助"}));
  auto captions = [](const ui::Menu& m) {
    std::vector<std::string> out;
    for (ui::Menu* item : m.Items()) out.push_back(item->Caption());
    return out;
  };
  EXPECT_EQ(captions(z.MnFile), std::vector<std::string>{"退出"});
  EXPECT_EQ(captions(z.MnCS), (std::vector<std::string>{"强力移除", "注册表修复", "主动防御", "防火墙"}));
  EXPECT_EQ(captions(z.MnWT), (std::vector<std::string>{"任务管理器", "注册表", "系统配置实用程序", "命令提示符"}));
  EXPECT_EQ(captions(z.MnHelp), (std::vector<std::string>{"网站", "自述文件", "关于"}));
}

TEST_F(MainWindowTest, PanelsHoldTheirControlsInsideTheirBoxes) {
  ZEQ& z = OpenMainWindow();
  EXPECT_EQ(z.registryPanel.chkSystem.size(), 36u);
  // The trailing space is part of the tag; trimming it in the panel would fail here.
  EXPECT_EQ(z.registryPanel.chkSystem[14].Tag(), "ShowSuperHidden ");
  EXPECT_EQ(z.registryPanel.chkSystem[31].Caption(), "移除短文件名 \"~\"");
  EXPECT_EQ(z.registryPanel.cmdTweak[2].Caption(), "全不选");
  EXPECT_EQ(z.fraEmpty[13].Caption(), "版本信息");
  EXPECT_FALSE(z.fraEmpty[13].Enabled());
  EXPECT_EQ(z.scanPanel.ListView1.Columns().size(), 5u);
  EXPECT_TRUE(z.scanPanel.ListView1.CheckBoxes());
  EXPECT_EQ(z.quarantinePanel.Qrtna.Pattern(), "*.zeq");
  EXPECT_EQ(z.registryPanel.Fixed.Interval(), 70);
  EXPECT_FALSE(z.registryPanel.Fixed.IsRunning());
  ui::ForEachControl(z, [&](ui::Control& c) {
    // Timers and lines are left out of the measuring.
    if (c.Kind() == ui::ControlKind::Timer || c.Kind() == ui::ControlKind::Line) return;
    const ui::Control* parent = c.Parent().AsControl();
    // A control is measured against its parent control, or against the client area when it sits
    // directly on the window. For example, a control at Left 10 with Width 50 needs a box at least
    // 60 wide; ending exactly at the edge is allowed.
    const ui::Size box = parent ? ui::Size{parent->Width(), parent->Height()} : z.ClientSize();
    EXPECT_GE(c.Left(), 0) << c.Name();
    EXPECT_LE(c.Left() + c.Width(), box.width) << c.Name() << c.Index();
    EXPECT_LE(c.Top() + c.Height(), box.height) << c.Name() << c.Index();
  });
}

TEST_F(MainWindowTest, LabelsThatShowDataShowAmpersandsAsTheyAre) {
  ZEQ& z = OpenMainWindow();
  // A scanned path such as "folder &特殊" must not lose its '&' to an access key.
  const ui::Label* data[] = {&z.scanPanel.lblScan,
                             &z.scanPanel.Label59,
                             &z.scanPanel.JumlahFile,
                             &z.signaturePanel.lblname1,
                             &z.signaturePanel.lblVirusCount,
                             &z.registryPanel.LblFixed,
                             &z.Label51};
  for (const ui::Label* label : data) EXPECT_FALSE(label->UseMnemonic()) << label->Name();
  // Fixed captions keep the access-key rule.
  for (const ui::Label* caption : {&z.scanPanel.Label1, &z.Label25}) EXPECT_TRUE(caption->UseMnemonic());
}

TEST_F(MainWindowTest, ControlsOfOneBoxDoNotOverlap) {
  ZEQ& z = OpenMainWindow();
  // The comparisons are strict, so controls that only touch do not overlap: with a at Left 0 and
  // Width 10 and b at Left 10, the test 10 < 10 is false.
  auto overlap = [](const ui::Control& a, const ui::Control& b) {
    return a.Left() < b.Left() + b.Width() && b.Left() < a.Left() + a.Width() && a.Top() < b.Top() + b.Height() &&
           b.Top() < a.Top() + a.Height();
  };
  // The panels overlap one another by design; inside each, nothing may.
  ui::ForEachControl(z, [&](ui::Control& box) {
    // Only children of a container control are compared with one another; controls placed directly
    // on the window are not, which leaves the panels free to cover each other.
    ui::Container* inner = box.AsContainer();
    if (inner == nullptr) return;
    const auto& kids = inner->Children();
    for (size_t i = 0; i < kids.size(); ++i)
      for (size_t j = i + 1; j < kids.size(); ++j) {
        const ui::Control& a = *kids[i];
        const ui::Control& b = *kids[j];
        if (a.Kind() == ui::ControlKind::Timer || b.Kind() == ui::ControlKind::Timer) continue;
        // A hidden control may share its place with a visible one.
        if (!a.Visible() || !b.Visible()) continue;
        EXPECT_FALSE(overlap(a, b)) << box.Name() << ": " << a.Name() << a.Index() << " / " << b.Name() << b.Index();
      }
  });
}

TEST_F(MainWindowTest, TextsSitOnTheColourOfTheirBox) {
  ZEQ& z = OpenMainWindow();
  ui::ForEachControl(z, [&](ui::Control& c) {
    const ui::Control* parent = c.Parent().AsControl();
    // A null parent means that the control sits on the window itself; those are not compared here,
    // apart from Label14 checked below.
    if (parent == nullptr || (c.Kind() != ui::ControlKind::Label && c.Kind() != ui::ControlKind::CheckBox)) return;
    // The two lines of the title band are the exception.
    if (&c == &z.Label20 || &c == &z.Label44) return;
    EXPECT_EQ(c.BackColor(), parent->BackColor()) << c.Name() << c.Index();
  });
  EXPECT_EQ(z.Label14.BackColor(), gfx::colors::White);
}

}  // namespace
}  // namespace app::testing
