// Kestrix.exe steered through its real windows under Wine: the splash, the tray's
// double click, the main window's panels, About and the user status, a missing
// signature database, and a second instance.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Driver.h"
#include "KestrixApp.h"

namespace {

using namespace e2e;
using namespace kestrix_e2e;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

/// Runs SaveScreenshot beside the test's own polling; Join() reports its failure.
class BackgroundScreenshot {
 public:
  explicit BackgroundScreenshot(std::wstring file)
      : thread_([this, file = std::move(file)] {
          try {
            SaveScreenshot(file);
          } catch (const DriverError& e) {
            failure_ = e.what();
          }
        }) {}
  ~BackgroundScreenshot() {
    if (thread_.joinable()) thread_.join();
  }
  std::string Join() {
    thread_.join();
    return failure_;
  }

 private:
  std::string failure_;
  std::thread thread_;
};

// ---------------------------------------------------------------------------
// Start-up

TEST(KestrixStartUp, SplashShowsEachStageAndClosesAfterAboutTwoSeconds) {
  StagedFolder folder;
  Kestrix app(folder);
  Window splash = WaitForTopWindow(app.Pid(), kSplash, kStartTimeout);
  const Clock::time_point shownAt = Clock::now();

  // Every distinct text each of the splash's labels shows, in the order they came.
  std::map<HWND, std::vector<std::wstring>> texts;
  std::unique_ptr<BackgroundScreenshot> shot;
  Clock::time_point goneAt{};
  while (Clock::now() - shownAt < 15s) {
    if (!splash.IsVisible()) {
      goneAt = Clock::now();
      break;
    }
    try {
      for (const Window& label : splash.FindChildren(Match{.className = L"Static"})) {
        std::vector<std::wstring>& seen = texts[label.Handle()];
        std::wstring text = label.Text(Millis{1000});
        if (seen.empty() || seen.back() != text) seen.push_back(std::move(text));
      }
    } catch (const DriverError&) {
      // The splash closed while its labels were being read.
      continue;
    }
    if (!shot && Clock::now() - shownAt > 300ms)
      shot = std::make_unique<BackgroundScreenshot>(ScreenshotFile(L"splash.png"));
    Pause(Millis{10});
  }
  ASSERT_NE(goneAt, Clock::time_point{}) << "the splash was still up after 15 s";
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->Join(), "");

  const double seconds = std::chrono::duration<double>(goneAt - shownAt).count();
  // Twenty ticks of 100 ms; Wine's timers and a loaded machine add a little.
  EXPECT_GE(seconds, 1.6) << "the splash was up " << seconds << " s";
  EXPECT_LE(seconds, 4.5) << "the splash was up " << seconds << " s";

  const std::vector<std::wstring> stages = {L"正在初始化 Kestrix 系统....", L" 正在访问系统注册表....",
                                            L"Kestrix 系统注册完毕..."};
  bool sawStages = false, sawProgress = false, sawHeading = false;
  for (auto& [hwnd, seen] : texts) {
    std::vector<std::wstring> shown = seen;
    if (!shown.empty() && shown.front().empty()) shown.erase(shown.begin());
    if (!shown.empty() && shown.front() == stages.front()) {
      sawStages = true;
      EXPECT_EQ(shown, stages) << "stage texts out of order or unexpected";
    }
    if (!shown.empty() && shown.front().starts_with(L"请稍后")) shown.erase(shown.begin());
    if (!shown.empty() && shown.front().starts_with(L"正在加载 Kestrix : ")) {
      sawProgress = true;
      int last = 0;
      for (const std::wstring& text : shown) {
        const std::wstring prefix = L"正在加载 Kestrix : ", suffix = L"% of 100%";
        ASSERT_TRUE(text.starts_with(prefix) && text.ends_with(suffix)) << Utf8(text);
        const int value = std::stoi(text.substr(prefix.size(), text.size() - prefix.size() - suffix.size()));
        EXPECT_GT(value, last);
        EXPECT_EQ(value % 5, 0) << value;
        EXPECT_LE(value, 100);
        last = value;
      }
      EXPECT_GE(last, 85) << "the progress text stopped early";
    }
    if (std::find(seen.begin(), seen.end(), L"您的计算机正在由 Kestrix 执行保护!") != seen.end()) sawHeading = true;
  }
  EXPECT_TRUE(sawStages) << "no label showed the stage texts";
  EXPECT_TRUE(sawProgress) << "no label showed the progress text";
  EXPECT_TRUE(sawHeading);

  // After start-up the program lives on in the tray with the main window not shown.
  EXPECT_TRUE(app.GetProcess().IsRunning());
  EXPECT_TRUE(TopWindows(app.Pid(), kMain).empty());
  EXPECT_EQ(app.ExitThroughTray(), 0u);
}

TEST(KestrixStartUp, MissingSignatureDatabaseIsReportedBeforeTheSplash) {
  StagedFolder folder;
  ASSERT_TRUE(std::filesystem::remove(folder.File(L"Signature.ZEQGuard")));
  Kestrix app(folder);

  MessageBoxWindow box = WaitForMessageBox(app.Pid(), L"Kestrix", kStartTimeout);
  const std::wstring text = box.Text();
  EXPECT_TRUE(text.starts_with(L"Error 53 ")) << Utf8(text);
  EXPECT_NE(text.find(L"File not found"), std::wstring::npos) << Utf8(text);
  EXPECT_TRUE(TopWindows(app.Pid(), kSplash).empty()) << "the splash came before the error box";
  SaveScreenshot(ScreenshotFile(L"missing-database.png"));
  box.Press(IDOK);

  // Start-up goes on as usual once the box is closed.
  app.WaitForStartUp();
  EXPECT_EQ(app.ExitThroughTray(), 0u);
}

// ---------------------------------------------------------------------------
// Main window

enum class Panel { Home, Scan, Quarantine, Registry };

// A label only the panel holds: it is visible exactly when the panel shows.
const std::map<Panel, std::wstring> kPanelMarks = {
    {Panel::Home, L"功能选项"},
    {Panel::Scan, L"对象扫描"},
    {Panel::Quarantine, L"病毒隔离"},
    {Panel::Registry, L"注册表修复和设置"},
};
const std::wstring kSignatureMark = L"病毒库";

const char* Name(Panel panel) {
  switch (panel) {
    case Panel::Home: return "home";
    case Panel::Scan: return "scan";
    case Panel::Quarantine: return "quarantine";
    case Panel::Registry: return "registry";
  }
  return "?";
}

// The panels in view, from the topmost down, as they stack in the window.
std::vector<Panel> VisiblePanels(const Window& main) {
  std::vector<Panel> shown;
  for (Panel panel : {Panel::Home, Panel::Registry, Panel::Quarantine, Panel::Scan})
    if (main.Child(StaticText(kPanelMarks.at(panel))).IsVisible()) shown.push_back(panel);
  return shown;
}

std::string Describe(const std::vector<Panel>& panels) {
  std::string text;
  for (Panel panel : panels) text += std::string(text.empty() ? "" : ", ") + Name(panel);
  return text.empty() ? "none" : text;
}

/// Waits until `panel` is the one in view: alone (as every command leaves it) or, with
/// `alone` false, topmost over others (as the window opens). The signature panel never shows.
void WaitForPanel(const Window& main, Panel panel, bool alone = true) {
  auto inView = [&] {
    const std::vector<Panel> shown = VisiblePanels(main);
    const bool right = alone ? shown == std::vector<Panel>{panel} : !shown.empty() && shown.front() == panel;
    return right && !main.Child(StaticText(kSignatureMark)).IsVisible();
  };
  WaitUntil(inView, Millis{5000}, std::string(alone ? "only the " : "the ") + Name(panel) + " panel in view", [&] {
    return "panels visible: " + Describe(VisiblePanels(main)) +
           (main.Child(StaticText(kSignatureMark)).IsVisible() ? " + signature" : "");
  });
}

/// Whether `window` shows anything on screen: its pixels are not all one colour.
bool IsDrawn(const Window& window) {
  const Image image = CaptureWindow(window);
  return std::any_of(image.pixels.begin(), image.pixels.end(),
                     [&](uint32_t pixel) { return pixel != image.pixels.front(); });
}

/// Checks that the panel's heading is really on screen: inside the main window, with a
/// size, and drawn (a label of the navigation column serves as the yardstick).
void ExpectDrawn(const Window& main, Panel panel) {
  const Window mark = main.Child(StaticText(kPanelMarks.at(panel)));
  const RECT outer = main.ScreenRect(), inner = mark.ScreenRect();
  EXPECT_TRUE(inner.right > inner.left && inner.bottom > inner.top && inner.left >= outer.left &&
              inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom)
      << Name(panel) << " heading at (" << inner.left << "," << inner.top << ")-(" << inner.right << "," << inner.bottom
      << "), main window at (" << outer.left << "," << outer.top << ")-(" << outer.right << "," << outer.bottom << ")";
  ASSERT_TRUE(IsDrawn(main.Child(StaticText(L"Kestrix")))) << "the navigation column's title is not drawn";
  bool drawn = false;
  const Clock::time_point until = Clock::now() + 3s;
  while (!(drawn = IsDrawn(mark)) && Clock::now() < until) Pause(Millis{100});
  std::string stacking;
  for (const Window& child : main.DirectChildren()) {
    const RECT r = child.ScreenRect();
    stacking += "\n  (" + std::to_string(r.left - outer.left) + "," + std::to_string(r.top - outer.top) + ") " +
                std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + " " + child.Describe();
  }
  EXPECT_TRUE(drawn) << "the " << Name(panel) << " panel's heading \"" << Utf8(kPanelMarks.at(panel))
                     << "\" is not drawn on screen; the main window's children, topmost first:" << stacking;
}

class KestrixMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.WaitForStartUp();
    main_ = app_.OpenMainWindow();
  }

  StagedFolder folder_;
  Kestrix app_{folder_};
  Window main_;
};

TEST_F(KestrixMainWindow, OpensFromTheTrayOnTheHomePanel) {
  EXPECT_EQ(main_.Caption(), kMainCaption);
  EXPECT_EQ(main_.Text(), kMainCaption);
  // The home panel lies over the registry and scan panels until a command hides them.
  WaitForPanel(main_, Panel::Home, false);
  ExpectDrawn(main_, Panel::Home);
  // No single-instance box for the first instance.
  EXPECT_TRUE(FindMessageBoxes(app_.Pid()).empty());
  SaveScreenshot(ScreenshotFile(L"panel-home.png"));
  EXPECT_EQ(app_.ExitThroughTray(), 0u);
}

TEST_F(KestrixMainWindow, EachNavigationCommandShowsItsPanel) {
  struct Command {
    const char* what;
    std::function<void(const Window&)> run;
    Panel shows;
    const wchar_t* screenshot;
  };
  auto button = [](const wchar_t* caption, const wchar_t* name) {
    return [=](const Window& main) { Click(SkinnedButton(main, caption, name)); };
  };
  auto link = [](const wchar_t* caption) {
    return [=](const Window& main) { Click(main.Child(StaticText(caption))); };
  };
  auto menu = [](int id) { return [=](const Window& main) { PostMenuCommand(main, id); }; };
  const Command commands[] = {
      {"a1 正在扫描", button(L"正在扫描", L"a1"), Panel::Scan, L"panel-scan.png"},
      {"Label23 隔离", link(L"隔离"), Panel::Quarantine, L"panel-quarantine.png"},
      {"Abutton8 返回主界面", button(L"返回主界面", L"Abutton8"), Panel::Home, nullptr},
      {"a2 注册表修复", button(L"注册表修复", L"a2"), Panel::Registry, L"panel-registry.png"},
      {"a3 控制面板", button(L"控制面板", L"a3"), Panel::Home, nullptr},
      {"Label14 现在扫描", link(L"现在扫描"), Panel::Scan, nullptr},
      {"Label17 设置", link(L"设置"), Panel::Registry, nullptr},
      {"a3 控制面板 again", button(L"控制面板", L"a3"), Panel::Home, nullptr},
      {"menu 组件 > 注册表修复", menu(kMenuRegistry), Panel::Registry, nullptr},
  };
  WaitForPanel(main_, Panel::Home, false);
  for (const Command& command : commands) {
    SCOPED_TRACE(command.what);
    command.run(main_);
    WaitForPanel(main_, command.shows);
    ExpectDrawn(main_, command.shows);
    if (command.screenshot) SaveScreenshot(ScreenshotFile(command.screenshot));
  }

  // 文件 > 退出 only hides the window; the tray brings it back on the same panel.
  PostMenuCommand(main_, kMenuExit);
  main_.WaitForVisible(false);
  Pause(Millis{500});
  EXPECT_TRUE(app_.GetProcess().IsRunning());
  Window again = app_.OpenMainWindow();
  EXPECT_EQ(again, main_);
  WaitForPanel(main_, Panel::Registry);
  EXPECT_EQ(app_.ExitThroughTray(), 0u);
}

TEST_F(KestrixMainWindow, AboutOpensWithItsTextsAndHides) {
  Click(main_.Child(StaticText(L"关于")));
  Window about = WaitForTopWindow(app_.Pid(), Match{.className = kWindowClass, .text = L"关于", .visibleOnly = true});
  for (const wchar_t* text : {L"Kestrix", L"作者", L"公司", L"邮箱", L"网址",
                              L"如果您发任意问题或者错误. 以及任何这个程序的需求，请邮件给我..."})
    EXPECT_TRUE(about.TryChild(StaticText(text)).has_value()) << "About lacks " << Utf8(text);
  // Each row's value is filled in beside its name.
  int filled = 0;
  for (const Window& label : about.FindChildren(Match{.className = L"Static"}))
    if (label.Text().find(L"kestrix") != std::wstring::npos) ++filled;
  EXPECT_GE(filled, 2) << "no e-mail or website value:\n" << DescribeChildren(about);
  SaveScreenshot(ScreenshotFile(L"about.png"));

  Click(SkinnedButton(about, L"隐藏", L"Abutton1"));
  about.WaitForVisible(false);
  EXPECT_TRUE(about.Exists()) << "隐藏 should hide the window, not unload it";
  // Shown again from the Help menu: the same window, not a second one.
  PostMenuCommand(main_, kMenuAbout);
  about.WaitForVisible(true);
  EXPECT_EQ(TopWindows(app_.Pid(), Match{.className = kWindowClass, .text = L"关于"}).size(), 1u);
  EXPECT_EQ(app_.ExitThroughTray(), 0u);
}

TEST_F(KestrixMainWindow, StatusRegisterShowsUserAndComputer) {
  Click(main_.Child(StaticText(L"用户状态")));
  Window status =
      WaitForTopWindow(app_.Pid(), Match{.className = kWindowClass, .text = L"用户状态", .visibleOnly = true});
  EXPECT_TRUE(status.TryChild(StaticText(L"用户状态")).has_value()) << DescribeChildren(status);

  // The program inherits this driver's environment and runs on the same machine.
  wchar_t user[256] = {};
  GetEnvironmentVariableW(L"USERNAME", user, 256);
  wchar_t computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  GetComputerNameW(computer, &size);
  ASSERT_NE(std::wstring(computer), L"");
  EXPECT_TRUE(status.TryChild(StaticText(std::wstring(L"User Name : ") + user)).has_value())
      << DescribeChildren(status);
  EXPECT_TRUE(status.TryChild(StaticText(std::wstring(L"PC Name   : ") + computer)).has_value())
      << DescribeChildren(status);
  SaveScreenshot(ScreenshotFile(L"status-register.png"));

  Click(SkinnedButton(status, L"隐藏", L"Abutton1"));
  status.WaitForVisible(false);
  EXPECT_TRUE(status.Exists());
  EXPECT_EQ(app_.ExitThroughTray(), 0u);
}

// ---------------------------------------------------------------------------
// Single instance

TEST(KestrixSingleInstance, SecondInstanceEndsOnceItsMainWindowLoads) {
  StagedFolder folder;
  Kestrix first(folder);
  first.WaitForStartUp();

  // The second runs its whole start-up: splash, tray, and no complaint yet.
  Kestrix second(folder);
  second.WaitForStartUp();
  EXPECT_TRUE(FindMessageBoxes(second.Pid()).empty());
  EXPECT_TRUE(second.GetProcess().IsRunning());

  // Loading its main window is what finds the first instance.
  PostTrayMessage(second.Tray(), ui::win32::kTrayCallbackMessage, WM_LBUTTONDBLCLK);
  MessageBoxWindow box = WaitForMessageBox(second.Pid(), L"Kestrix");
  EXPECT_EQ(box.Text(), L"Kestrix已经在您的计算机上运行！");
  EXPECT_TRUE(TopWindows(second.Pid(), kMain).empty()) << "the second main window was shown";
  SaveScreenshot(ScreenshotFile(L"second-instance.png"));
  box.Press(IDOK);
  EXPECT_EQ(second.GetProcess().WaitForExit(Millis{15000}), 0u);

  // The first goes on untouched, and its own main window opens without a box.
  EXPECT_TRUE(first.GetProcess().IsRunning());
  Window main = first.OpenMainWindow();
  EXPECT_EQ(main.Caption(), kMainCaption);
  Pause(Millis{300});
  EXPECT_TRUE(FindMessageBoxes(first.Pid()).empty());
  EXPECT_EQ(first.ExitThroughTray(), 0u);
}

}  // namespace
