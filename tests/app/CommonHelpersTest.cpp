// The common routines: paths, NUL cuts, existence, the system folder, the topmost
// band, the names of the computer and the user, and the folder picker.
#include <string>

#include "AppFixture.h"
#include "app/FolderPicker.h"
#include "app/PathHelpers.h"
#include "app/TextHelpers.h"
#include "app/WindowHelpers.h"

namespace app::testing {
namespace {

using namespace std::string_literals;

// Checks the small path, text and window helpers. Plain ones run over tables of input and result;
// the others run on the AppTest fixture, where a test first plants a value in the fake platform or
// headless backend and then calls the helper that reads it. The form helpers go through `app`, so
// a test can also look at the window a helper loaded.
TEST(AddBackslash, AddsOnlyAMissingBackslash) {
  // An empty path gives a lone backslash, and forward slashes inside a path are left as they are.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\", "C:\\"}, {"C:\\data", "C:\\data\\"}, {"", "\\"}, {"C:\\data\\", "C:\\data\\"}, {"C:/x", "C:/x\\"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(AddBackslash(in), out) << in;
  EXPECT_EQ(platform::WithTrailingSeparator("/usr/bin", '/'), "/usr/bin/");
}

TEST(CutAtNul, CutsAtTheFirstNul) {
  // The `s` suffix keeps the bytes after the NUL; a plain literal would already end there and test
  // nothing.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"}, {"\0tail"s, ""}, {"C:\\x\0\0garbage"s, "C:\\x"}, {"", ""}, {"中文\0x"s, "中文"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(CutAtNul(in), out);
}

TEST_F(AppTest, PathExistsForFilesAndFoldersOnly) {
  ASSERT_TRUE(platform.fakeFiles().AddFile("C:\\Kestrix\\a.txt", "x").ok());
  EXPECT_TRUE(PathExists(platform.files(), "C:\\Kestrix\\a.txt"));
  EXPECT_TRUE(PathExists(platform.files(), "C:\\Kestrix"));
  EXPECT_FALSE(PathExists(platform.files(), "C:\\Kestrix\\b.txt"));
  EXPECT_FALSE(PathExists(platform.files(), ""));
}

TEST_F(AppTest, SystemFolderEndsInASeparatorOrIsTheSeparatorAlone) {
  EXPECT_EQ(GetSystemFolder(platform), "C:\\Windows\\system32\\");
  platform.fakeShell().SetSystemFolder("C:\\WINNT\\system32\0junk"s);
  EXPECT_EQ(GetSystemFolder(platform), "C:\\WINNT\\system32\\");
  // The cut text is empty and the backslash is still added, so a missing folder never gives an
  // empty result.
  platform.fakeShell().SetSystemFolder("");
  EXPECT_EQ(GetSystemFolder(platform), "\\");
}

TEST_F(AppTest, TopmostIsSetAndCleared) {
  About& about = app.AboutForm().Get();
  SetWindowTopmost(about, true);
  EXPECT_TRUE(about.Topmost());
  SetWindowTopmost(about, false);
  EXPECT_FALSE(about.Topmost());
}

TEST_F(AppTest, ComputerNameIsCutAtItsNul) {
  platform.fakeMachine().SetComputerName("DESK-01\0\0\0"s);
  EXPECT_EQ(ReadComputerName(platform), "DESK-01");
}

TEST_F(AppTest, UserStatusFillsBothLinesWithoutShowingTheWindow) {
  platform.fakeMachine().SetVariable("USERNAME", "张三");
  platform.fakeMachine().SetComputerName("DESK-01");
  EXPECT_EQ(FillUserStatus(app), "张三");
  // FillUserStatus has loaded the form itself; IfLoaded only looks, so it proves that.
  StatusRegister& status = *app.StatusForm().IfLoaded();
  EXPECT_FALSE(status.Visible());
  EXPECT_EQ(status.Label3.Caption(), "User Name : 张三");
  EXPECT_EQ(status.Label4.Caption(), "PC Name   : DESK-01");
}

TEST_F(AppTest, UserStatusWithoutTheVariableStillFillsBothLines) {
  // Lower case on purpose: Windows ignores case in variable names.
  platform.fakeMachine().UnsetVariable("username");
  EXPECT_EQ(FillUserStatus(app), "");
  EXPECT_EQ(app.StatusForm()->Label3.Caption(), "User Name : ");
  EXPECT_EQ(app.StatusForm()->Label4.Caption(), "PC Name   : KESTRIX-PC");
}

TEST_F(AppTest, TheFolderPickerGivesThePathOrNothing) {
  // Answers are used up in order: the first call takes the folder, the second the empty answer.
  backend.AnswerNextFolderPicker("D:\\Downloads");
  backend.AnswerNextFolderPicker("");
  ZEQ& z = app.MainWindow().Get();
  EXPECT_EQ(BrowseForFolder(app.Runtime(), &z, "选择路径 / 目录执行扫描 :"), "D:\\Downloads");
  EXPECT_EQ(BrowseForFolder(app.Runtime(), &z, "选择路径 / 目录执行扫描 :"), "");
  EXPECT_EQ(backend.FolderPickerTitles().at(0), "选择路径 / 目录执行扫描 :");
}

TEST_F(AppTest, AhpathIsAddBackslash) {
  ZEQ& z = app.MainWindow().Get();
  EXPECT_EQ(z.ahpath("C:\\Kestrix"), "C:\\Kestrix\\");
  EXPECT_EQ(z.ahpath("C:\\"), "C:\\");
}

}  // namespace
}  // namespace app::testing
