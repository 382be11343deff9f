// Start-up: the signature database and its error box, the splash's 20 ticks and
// stage texts, and the program left in the tray.
#include <string>

#include "AppFixture.h"

namespace app::testing {
namespace {

using StartupTest = AppTest;

TEST_F(StartupTest, AMissingDatabaseIsReportedBeforeTheSplashAndStartUpGoesOn) {
  bool splashLoadedWhileBoxUp = true;
  backend.AnswerNextBox(
      ui::headless::BoxAnswer{ui::MsgBoxResult::Ok, 0, [&] { splashLoadedWhileBoxUp = app.SplashForm().IsLoaded(); }});
  Main(app);
  ASSERT_EQ(backend.Boxes().size(), 1u);
  const ui::headless::ShownBox& box = backend.Boxes()[0];
  EXPECT_EQ(box.text, "Error 53 (File not found) in procedure GetData of Form Database");
  EXPECT_EQ(box.caption, "Kestrix");
  EXPECT_EQ(box.icon, ui::MsgBoxIcon::None);
  EXPECT_EQ(box.buttons, ui::MsgBoxButtons::Ok);
  EXPECT_FALSE(splashLoadedWhileBoxUp);
  EXPECT_TRUE(app.SplashForm().IsLoaded());
  EXPECT_TRUE(app.SplashForm()->Visible());
  EXPECT_EQ(backend.TrayIcons().size(), 1u);
  EXPECT_FALSE(app.SignaturesLoaded());
}

TEST_F(StartupTest, TheSplashLoadsTheConsoleHiddenAndPutsTheIconInTheTray) {
  InstallDatabase({"Trojan.Agent.X1"});
  Main(app);
  EXPECT_TRUE(backend.Boxes().empty());
  EXPECT_TRUE(app.SignaturesLoaded());
  EXPECT_EQ(app.Signatures().Records().size(), 1u);
  Splash& splash = app.SplashForm().Get();
  EXPECT_TRUE(splash.Visible());
  EXPECT_EQ(splash.Border(), ui::FormBorder::None);
  EXPECT_FALSE(splash.ShowInTaskbar());
  EXPECT_EQ(splash.Label1.Caption(), "您的计算机正在由 Kestrix 执行保护!");
  EXPECT_EQ(splash.Label3.Caption(), "正在进行智能检测");
  EXPECT_EQ(splash.Label3.Index(), 4);
  EXPECT_EQ(splash.lblLoad.Caption(), "请稍后 Quillon Guard 正在配置环境.");
  EXPECT_EQ(splash.P2->Value(), 0);
  ASSERT_TRUE(app.Console().IsLoaded());
  EXPECT_FALSE(app.Console()->Visible());
  EXPECT_EQ(Tray().Tip(), "正在实时扫描中 - Kestrix");
  EXPECT_FALSE(app.MainWindow().IsLoaded());
}

struct TickCase {
  int tick;
  int value;
  const char* stage;
};

TEST_F(StartupTest, EachTickRaisesTheBarByFiveAndShowsItsStage) {
  const TickCase cases[] = {
      {1, 5, ""},
      {2, 10, "正在初始化 Kestrix 系统...."},
      {9, 45, "正在初始化 Kestrix 系统...."},
      {10, 50, " 正在访问系统注册表...."},
      {16, 80, " 正在访问系统注册表...."},
      {17, 85, "Kestrix 系统注册完毕..."},
      {19, 95, "Kestrix 系统注册完毕..."},
  };
  InstallDatabase({});
  Main(app);
  Splash& splash = app.SplashForm().Get();
  int now = 0;
  for (const TickCase& c : cases) {
    loop().Advance(c.tick * 100 - now);
    now = c.tick * 100;
    SCOPED_TRACE(c.tick);
    EXPECT_EQ(splash.P2->Value(), c.value);
    EXPECT_EQ(splash.lblLoad.Caption(), "正在加载 Kestrix : " + std::to_string(c.value) + "% of 100%");
    EXPECT_EQ(splash.lblProcess.Caption(), c.stage);
    EXPECT_TRUE(app.SplashForm().IsLoaded());
  }
}

TEST_F(StartupTest, TheTwentiethTickWritesOneHundredThenTheSplashCloses) {
  InstallDatabase({});
  Main(app);
  Splash& splash = app.SplashForm().Get();
  std::string lastText;
  int lastValue = -1;
  splash.onUnload = [&] {
    lastText = splash.lblLoad.Caption();
    lastValue = splash.P2->Value();
  };
  loop().Advance(1999);
  EXPECT_TRUE(app.SplashForm().IsLoaded());
  loop().Advance(1);
  EXPECT_FALSE(app.SplashForm().IsLoaded());
  EXPECT_EQ(lastText, "正在加载 Kestrix : 100% of 100%");
  EXPECT_EQ(lastValue, 100);
  // Nothing ticks beyond 100, and the program sits in the tray with only the notice
  // "防御已激活！" in view, until it has slid out again.
  loop().Advance(1000);
  EXPECT_FALSE(app.SplashForm().IsLoaded());
  const auto visible = backend.VisibleForms();
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible[0]->Name(), "PesanQOR");
  loop().Advance(25000);
  EXPECT_TRUE(backend.VisibleForms().empty());
  EXPECT_EQ(backend.TrayIcons().size(), 1u);
  EXPECT_TRUE(app.Console().IsLoaded());
  EXPECT_FALSE(app.MainWindow().IsLoaded());
  EXPECT_FALSE(app.Runtime().EndRequested());
}

TEST_F(StartupTest, ASecondInstanceStartsInFull) {
  platform.fakeMachine().HoldElsewhere("Kestrix.SingleInstance");
  InstallDatabase({});
  StartUp();
  EXPECT_TRUE(backend.Boxes().empty());
  EXPECT_EQ(backend.TrayIcons().size(), 1u);
  EXPECT_FALSE(app.Runtime().EndRequested());
}

TEST_F(StartupTest, MainClaimsTheProgramsNameForItsWholeRun) {
  InstallDatabase({});
  StartUp();
  EXPECT_EQ(platform.fakeMachine().LiveClaims("Kestrix.SingleInstance"), 1);
  EXPECT_FALSE(app.AnotherInstanceWasFirst());
}

}  // namespace
}  // namespace app::testing
