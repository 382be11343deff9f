// The driver steering the fixture program under Wine: every operation against a real
// window of another process, and the failures a broken program must produce.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <optional>
#include <vector>

#include "Driver.h"
#include "FixtureIds.h"

namespace {

using namespace e2e;
using namespace std::chrono_literals;

std::wstring FixturePath() { return WindowsPathOf(E2E_FIXTURE_APP); }

// The message of the DriverError that `action` throws; fails the test when none is thrown.
template <class F>
std::string FailureOf(F&& action) {
  try {
    action();
  } catch (const DriverError& e) {
    return e.what();
  }
  ADD_FAILURE() << "no DriverError was thrown";
  return {};
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = Process::Start(FixturePath(), L"--alpha \"两 个\"");
    // Visible: a window is found as soon as it exists, before its creation has ended.
    main_ = WaitForTopWindow(app_.Pid(),
                             Match{.className = fixture::kMainClass, .text = fixture::kCaption, .visibleOnly = true});
    status_ = main_.ChildById(fixture::kStatus);
  }

  Process app_;
  Window main_;
  Window status_;
};

TEST_F(DriverTest, FindsTheMainWindowByItsChineseCaptionAlone) {
  auto found = TopWindows(app_.Pid(), Match{.text = fixture::kCaption, .visibleOnly = true});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], main_);
  EXPECT_EQ(main_.Pid(), app_.Pid());
  EXPECT_EQ(main_.Text(), fixture::kCaption);
  EXPECT_TRUE(main_.IsVisible());
}

TEST_F(DriverTest, StartsWithArgumentsInTheProgramsFolder) {
  std::wstring shown = main_.ChildById(fixture::kArguments).Text();
  EXPECT_EQ(shown, L"参数: --alpha 两 个 | 目录: " + FolderOf(FixturePath())) << Utf8(shown);
}

TEST(DriverProcessTest, StartsInAGivenFolderAndReportsTheExitCode) {
  Process quick = Process::Start(FixturePath(), L"--exit 7", L"C:\\");
  EXPECT_EQ(quick.WaitForExit(), 7u);
  EXPECT_FALSE(quick.IsRunning());

  Process app = Process::Start(FixturePath(), L"", L"C:\\windows");
  Window main = WaitForTopWindow(app.Pid(), Match{.className = fixture::kMainClass, .visibleOnly = true});
  EXPECT_EQ(main.ChildById(fixture::kArguments).Text(), L"参数: | 目录: C:\\windows");
  EXPECT_NE(FailureOf([&] { app.WaitForExit(200ms); }).find("still runs"), std::string::npos);
  app.Terminate();
  EXPECT_FALSE(app.IsRunning());
}

TEST(DriverProcessTest, AProgramThatCannotStartIsReported) {
  std::string message = FailureOf([] { Process::Start(L"C:\\nowhere\\缺少.exe"); });
  EXPECT_NE(message.find("cannot start"), std::string::npos) << message;
  EXPECT_NE(message.find("缺少.exe"), std::string::npos) << message;
}

TEST_F(DriverTest, FindsChildrenByClassCaptionIdAndZOrder) {
  Window ok = main_.Child(Match{.className = L"button", .text = L"确定"});
  EXPECT_EQ(ok.ControlId(), fixture::kButton);
  EXPECT_EQ(main_.ChildById(fixture::kEdit).ClassName(), L"Edit");
  EXPECT_EQ(main_.Child(Match{.className = fixture::kCustomClass}).ControlId(), fixture::kCustom);
  EXPECT_EQ(main_.Child(Match{.textContains = L"参数"}).ControlId(), fixture::kArguments);
  // Children made first stay on top of the z-order.
  EXPECT_EQ(main_.ChildAt(0), status_);
  EXPECT_EQ(main_.ChildAt(1).ControlId(), fixture::kEdit);
  EXPECT_EQ(main_.FindChildren(Match{.className = L"Button"}).size(), 3u);
  EXPECT_EQ(main_.WaitForChild(Match{.controlId = fixture::kList}, 1s).ClassName(), L"SysListView32");
}

TEST_F(DriverTest, AMissingChildNamesWhatWasThere) {
  std::string message = FailureOf([&] { main_.Child(Match{.className = L"Button", .text = L"没有"}); });
  EXPECT_NE(message.find("class \"Button\" text \"没有\""), std::string::npos) << message;
  EXPECT_NE(message.find("\"确定\""), std::string::npos) << message;
  EXPECT_NE(FailureOf([&] { main_.ChildById(999); }).find("999"), std::string::npos);
  EXPECT_NE(FailureOf([&] { main_.ChildAt(500); }).find("index 500"), std::string::npos);
}

TEST_F(DriverTest, ReadsTextsOfAnotherProcess) {
  EXPECT_EQ(main_.ChildById(fixture::kEdit).Text(), L"初始文本");
  EXPECT_EQ(main_.ChildById(fixture::kButton).Text(), L"确定");
  EXPECT_EQ(status_.Text(), L"就绪");
  EXPECT_EQ(status_.Caption(), L"就绪");
}

struct TypingCase {
  const char* name;
  TypeMode mode;
  std::wstring text;
  std::wstring echo;  // the owner's count of EN_CHANGE and the text it read
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

class DriverTypingTest : public DriverTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(DriverTypingTest, ReplacesTheTextAndTellsTheOwner) {
  Window edit = main_.ChildById(fixture::kEdit);
  TypeText(edit, GetParam().text, GetParam().mode);
  EXPECT_EQ(edit.Text(), GetParam().text);
  main_.ChildById(fixture::kEditEcho).WaitForText(GetParam().echo, 2s);
}

INSTANTIATE_TEST_SUITE_P(Modes, DriverTypingTest,
                         ::testing::Values(TypingCase{"SetText", TypeMode::SetText, L"C:\\扫描\\目录",
                                                      L"改动 1: C:\\扫描\\目录"},
                                           TypingCase{"Chars", TypeMode::Chars, L"ab中文", L"改动 4: ab中文"},
                                           TypingCase{"SetEmpty", TypeMode::SetText, L"", L"改动 1: "}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(DriverTest, TypingIntoAnythingButAnEditIsRefused) {
  EXPECT_NE(FailureOf([&] { TypeText(status_, L"x"); }).find("Edit"), std::string::npos);
  EXPECT_NE(FailureOf([&] { ClickButton(status_); }).find("Button"), std::string::npos);
}

TEST_F(DriverTest, ClicksANativeButton) {
  Window ok = main_.ChildById(fixture::kButton);
  ClickButton(ok);
  status_.WaitForText(L"按钮 1");
  ClickButton(ok);
  status_.WaitForText(L"按钮 2");
}

struct AnswerCase {
  const char* name;
  int button;
  std::wstring status;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class DriverMessageBoxTest : public DriverTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DriverMessageBoxTest, FindsReadsAndAnswersAMessageBox) {
  EXPECT_TRUE(FindMessageBoxes(app_.Pid()).empty());
  ClickButton(main_.ChildById(fixture::kAsk));
  MessageBoxWindow box = WaitForMessageBox(app_.Pid(), std::wstring(fixture::kQuestionCaption));
  EXPECT_EQ(box.Caption(), fixture::kQuestionCaption);
  EXPECT_EQ(box.Text(), fixture::kQuestionText);
  EXPECT_TRUE(box.HasButton(IDYES));
  EXPECT_TRUE(box.HasButton(IDNO));
  EXPECT_FALSE(box.HasButton(IDOK));
  EXPECT_EQ(box.ButtonTexts().size(), 2u);
  EXPECT_EQ(FindMessageBoxes(app_.Pid(), std::wstring(L"别的标题")).size(), 0u);
  EXPECT_NE(FailureOf([&] { box.Press(IDOK); }).find("no button with id 1"), std::string::npos);
  box.Press(GetParam().button);
  EXPECT_FALSE(box.GetWindow().Exists());
  status_.WaitForText(GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Answers, DriverMessageBoxTest,
                         ::testing::Values(AnswerCase{"Yes", IDYES, L"回答: 是"}, AnswerCase{"No", IDNO, L"回答: 否"}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(DriverTest, ReadsListViewRowsWithChineseTexts) {
  ListView list(main_.ChildById(fixture::kList));
  list.WaitForItemCount(3, 2s);
  EXPECT_EQ(list.ColumnCount(), 3);
  EXPECT_EQ(list.ColumnTitles(), (std::vector<std::wstring>{L"名称", L"位置", L"大小 [ 字节]"}));
  EXPECT_EQ(list.Row(0), (std::vector<std::wstring>{L"病毒样本.exe", L"C:\\测试\\病毒样本.exe", L"1.5 KB"}));
  EXPECT_EQ(list.ItemText(2, 1), L"D:\\下载\\木马.com");
  EXPECT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(list.FindRow(L"木马"), 2);
  EXPECT_EQ(list.FindRow(L"0.01 KB", 2), 1);
  EXPECT_EQ(list.FindRow(L"不在"), -1);
  EXPECT_NE(FailureOf([&] { list.ItemText(3); }).find("row 3 does not exist"), std::string::npos);
  EXPECT_NE(FailureOf([&] { ListView{status_}; }).find("not a list view"), std::string::npos);
  RECT r = list.ItemRect(1);
  EXPECT_GT(r.bottom, r.top);
  EXPECT_GT(r.right, r.left);
}

TEST_F(DriverTest, ChecksAndSelectsListViewRows) {
  ListView list(main_.ChildById(fixture::kList));
  EXPECT_FALSE(list.IsChecked(0));
  EXPECT_TRUE(list.IsChecked(1));
  EXPECT_FALSE(list.IsChecked(2));

  list.SetChecked(0, true);
  EXPECT_TRUE(list.IsChecked(0));
  status_.WaitForText(L"勾选 0: 是", 2s);
  list.SetChecked(1, false);
  EXPECT_FALSE(list.IsChecked(1));
  status_.WaitForText(L"勾选 1: 否", 2s);

  EXPECT_TRUE(list.SelectedItems().empty());
  list.Select(2);
  EXPECT_TRUE(list.IsSelected(2));
  EXPECT_EQ(list.SelectedItems(), std::vector<int>{2});
  status_.WaitForText(L"选中 2", 2s);
  list.Select(2, false);
  EXPECT_FALSE(list.IsSelected(2));
}

TEST_F(DriverTest, ReadsAndChoosesListBoxItems) {
  ListBox box(main_.ChildById(fixture::kListBox));
  box.WaitForItemCount(static_cast<int>(std::size(fixture::kListBoxItems)), 2s);
  EXPECT_EQ(box.Items(),
            std::vector<std::wstring>(std::begin(fixture::kListBoxItems), std::end(fixture::kListBoxItems)));
  EXPECT_EQ(box.FindItem(L"丙.scr.zeq"), 2);
  EXPECT_EQ(box.FindItem(L"不在"), -1);
  EXPECT_EQ(box.Selected(), std::nullopt);

  // The last item lies below the visible part until the list scrolls.
  for (int item : {1, 7, 0}) {
    box.Choose(item);
    EXPECT_EQ(box.Selected(), item);
    status_.WaitForText(L"列表选中 " + std::to_wstring(item), 2s);
  }
  EXPECT_NE(FailureOf([&] { box.ItemText(8); }).find("item 8 does not exist"), std::string::npos);
  EXPECT_NE(FailureOf([&] { ListBox{status_}; }).find("not a list box"), std::string::npos);
}

TEST_F(DriverTest, ClicksAndHoversACustomDrawnChild) {
  Window custom = main_.ChildById(fixture::kCustom);
  Hover(custom, POINT{10, 5});
  WaitUntil([&] { return custom.Caption() == L"自绘按钮 [悬停]"; }, 2s, "the hover mark",
            [&] { return Utf8(custom.Caption()); });
  Leave(custom);
  WaitUntil([&] { return custom.Caption() == fixture::kCustomCaption; }, 2s, "the hover mark to go");

  Click(custom, POINT{10, 5});
  status_.WaitForText(L"自绘点击 1 @10,5");
  EXPECT_EQ(custom.Caption(), L"自绘按钮 点击 1 [悬停]");

  // A press alone is no click; a release outside the window takes it back.
  MouseDown(custom);
  WaitUntil([&] { return custom.Caption().find(L"[按下]") != std::wstring::npos; }, 2s, "the pressed mark");
  MouseUp(custom, POINT{-20, -20});
  WaitUntil([&] { return custom.Caption().find(L"[按下]") == std::wstring::npos; }, 2s, "the release");
  EXPECT_EQ(status_.Text(), L"自绘点击 1 @10,5");

  Click(custom);
  SIZE size = custom.ClientSize();
  status_.WaitForText(L"自绘点击 2 @" + std::to_wstring(size.cx / 2) + L"," + std::to_wstring(size.cy / 2));
}

TEST_F(DriverTest, DeliversTheTrayCallback) {
  Window tray = WaitForTopWindow(app_.Pid(), Match{.className = fixture::kTrayClass, .text = fixture::kTrayCaption});
  EXPECT_FALSE(tray.IsVisible());
  PostTrayMessage(tray, ui::win32::kTrayCallbackMessage, WM_LBUTTONUP, fixture::kTrayIconId);
  status_.WaitForText(L"托盘 514 图标 1");
  EXPECT_EQ(main_.Caption(), fixture::kCaption);
  PostTrayMessage(tray, ui::win32::kTrayCallbackMessage, WM_LBUTTONDBLCLK, fixture::kTrayIconId);
  main_.WaitForText(fixture::kCaptionAfterTray);
  EXPECT_EQ(TopWindows(app_.Pid(), Match{.text = fixture::kCaptionAfterTray}).size(), 1u);
}

struct MenuCase {
  const char* name;
  std::function<void(const PopupMenu&)> act;
  std::wstring status;  // the id the program's menu loop returned
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

class DriverMenuTest : public DriverTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(DriverMenuTest, DrivesTheTrayMenu) {
  Window tray = WaitForTopWindow(app_.Pid(), Match{.className = fixture::kTrayClass});
  PostTrayMessage(tray, ui::win32::kTrayCallbackMessage, WM_RBUTTONUP);
  PopupMenu menu = WaitForPopupMenu(app_.Pid());
  GetParam().act(menu);
  EXPECT_FALSE(menu.GetWindow().Exists());
  status_.WaitForText(GetParam().status);
}

// The menu: 打开主界面, a separator, 不可用 (greyed), 退出程序.
INSTANTIATE_TEST_SUITE_P(
    Choices, DriverMenuTest,
    ::testing::Values(MenuCase{"First", [](const PopupMenu& m) { m.Choose(0); }, L"菜单 201"},
                      MenuCase{"PastSeparatorAndGreyed", [](const PopupMenu& m) { m.Choose(2); }, L"菜单 203"},
                      MenuCase{"GreyedChoosesNothing", [](const PopupMenu& m) { m.Choose(1); }, L"菜单 0"},
                      MenuCase{"Dismissed", [](const PopupMenu& m) { m.Dismiss(); }, L"菜单 0"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(DriverTest, CapturesTheWindowsRealPixels) {
  Window custom = main_.ChildById(fixture::kCustom);
  constexpr uint32_t kGrey = 0xC0C0C0, kGreen = 0x00A000;
  auto cornerColour = [&] { return CaptureWindow(custom).At(3, 3); };
  WaitUntil([&] { return cornerColour() == kGrey; }, 5s, "the idle colour of the custom child");
  Click(custom);
  WaitUntil([&] { return cornerColour() == kGreen; }, 5s, "the clicked colour of the custom child");

  std::wstring file = ScreenshotFile(L"fixture-window.bmp");
  SaveWindowImage(main_, file);
  RECT r = main_.ScreenRect();
  ImageSize size = ReadImageSize(file);
  EXPECT_EQ(size.width, r.right - r.left);
  EXPECT_EQ(size.height, r.bottom - r.top);
  Image image = CaptureWindow(main_);
  EXPECT_EQ(image.width, size.width);
  // Not one flat colour: the window's controls are in the picture.
  bool varied = false;
  for (uint32_t p : image.pixels) varied = varied || p != image.pixels.front();
  EXPECT_TRUE(varied);
}

TEST_F(DriverTest, SavesScreenshotsOfTheWholeScreen) {
  // A message box in view too, so the picture shows Chinese in the box and the list.
  ClickButton(main_.ChildById(fixture::kAsk));
  MessageBoxWindow box = WaitForMessageBox(app_.Pid());
  std::wstring file = ScreenshotFile(L"fixture-screen.png");
  SaveScreenshot(file);
  ImageSize size = ReadImageSize(file);
  EXPECT_EQ(size.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(size.height, GetSystemMetrics(SM_CYSCREEN));
  box.Press(IDYES);

  // Menu items cannot be read across processes under Wine; the picture shows them.
  PostTrayMessage(WaitForTopWindow(app_.Pid(), Match{.className = fixture::kTrayClass}),
                  ui::win32::kTrayCallbackMessage, WM_RBUTTONUP);
  PopupMenu menu = WaitForPopupMenu(app_.Pid());
  std::wstring menuFile = ScreenshotFile(L"fixture-menu.png");
  SaveScreenshot(menuFile);
  EXPECT_EQ(ReadImageSize(menuFile).width, size.width);
  menu.Dismiss();
  EXPECT_NE(FailureOf([&] { ReadImageSize(ScreenshotFile(L"no-such-file.png")); }).find("cannot read"),
            std::string::npos);
}

// A wait that cannot succeed ends with a clear message once its time is up.
TEST_F(DriverTest, AMissingWindowFailsWithinTheTimeout) {
  auto start = std::chrono::steady_clock::now();
  std::string message = FailureOf([&] { WaitForTopWindow(app_.Pid(), Match{.text = L"不存在的窗口"}, 1500ms); });
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_NE(message.find("timed out after 1500 ms"), std::string::npos) << message;
  EXPECT_NE(message.find("text \"不存在的窗口\""), std::string::npos) << message;
  EXPECT_NE(message.find("\"驱动测试窗口\""), std::string::npos) << message;  // what there was instead
  EXPECT_GE(took, 1500ms);
  EXPECT_LT(took, 10s);  // far below the test's own limit: the wait ended, it did not hang

  message = FailureOf([&] { WaitForMessageBox(app_.Pid(), std::nullopt, 500ms); });
  EXPECT_NE(message.find("#32770"), std::string::npos) << message;
  message = FailureOf([&] { status_.WaitForText(L"永不", 300ms); });
  EXPECT_NE(message.find("last text \"就绪\""), std::string::npos) << message;
}

TEST_F(DriverTest, AHungProgramFailsWithinTheTimeout) {
  ClickButton(main_.ChildById(fixture::kHang));
  Pause(300ms);  // the click is posted: let the program reach its stall
  auto start = std::chrono::steady_clock::now();
  std::string message = FailureOf([&] { main_.ChildById(fixture::kEdit).Text(1s); });
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_NE(message.find("no answer within 1000 ms"), std::string::npos) << message;
  EXPECT_LT(took, 10s);  // the program stalls for 20 s
  // What needs no message still answers, so a test can say what it saw.
  EXPECT_EQ(main_.Caption(), fixture::kCaption);
  EXPECT_NE(FailureOf([&] { TypeText(main_.ChildById(fixture::kEdit), L"x"); }).find("no answer"), std::string::npos);
}

TEST_F(DriverTest, AnEndedProgramsWindowsAreGone) {
  app_.Terminate();
  main_.WaitUntilGone(2s);
  EXPECT_FALSE(main_.Exists());
  EXPECT_NE(FailureOf([&] { main_.Text(); }).find("gone"), std::string::npos);
  EXPECT_NE(FailureOf([&] { ClickButton(status_); }).find("gone"), std::string::npos);
  EXPECT_TRUE(TopWindows(app_.Pid()).empty());
}

}  // namespace
