// The system tools and the readme: started by full path from the system (or Windows)
// folder; one that cannot start shows its box and changes nothing else.
#include <functional>
#include <ostream>
#include <string>

#include "AppFixture.h"

namespace app::testing {
namespace {

struct ToolCase {
  const char* item;
  std::function<ui::Menu&(ZEQ&)> menu;
  const char* program;
  const char* arguments;
};

// Test names and messages show the menu item, not the case's bytes.
void PrintTo(const ToolCase& c, std::ostream* out) { *out << c.item; }

class SystemToolsTest : public AppTest, public ::testing::WithParamInterface<ToolCase> {
 protected:
  void SetUp() override {
    InstallDatabase({});
    StartUp();
  }
};

TEST_P(SystemToolsTest, StartsTheToolByItsFullPath) {
  const ToolCase& c = GetParam();
  ASSERT_TRUE(platform.fakeFiles().AddFile(c.program, "MZ").ok());
  ZEQ& z = OpenMainWindow();
  ASSERT_TRUE(driver.Choose(c.menu(z)));
  ASSERT_EQ(platform.fakeShell().starts.size(), 1u);
  EXPECT_EQ(platform.fakeShell().starts[0].program, c.program);
  EXPECT_EQ(platform.fakeShell().starts[0].arguments, c.arguments);
  EXPECT_TRUE(backend.Boxes().empty());
}

TEST_P(SystemToolsTest, AToolThatCannotStartShowsItsPathAndDisturbsNothing) {
  const ToolCase& c = GetParam();
  ZEQ& z = OpenMainWindow();
  ASSERT_TRUE(driver.Click(z.a2));
  ASSERT_TRUE(driver.Choose(c.menu(z)));
  EXPECT_TRUE(platform.fakeShell().starts.empty());
  ASSERT_EQ(backend.Boxes().size(), 1u);
  EXPECT_EQ(backend.Boxes()[0].text, std::string("无法启动: ") + c.program);
  EXPECT_EQ(backend.Boxes()[0].caption, "Kestrix");
  EXPECT_EQ(backend.Boxes()[0].icon, ui::MsgBoxIcon::Exclamation);
  EXPECT_TRUE(z.Visible());
  EXPECT_EQ(z.CurrentPanel(), Panel::Registry);
  EXPECT_FALSE(app.Runtime().EndRequested());
  EXPECT_EQ(backend.TrayIcons().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, SystemToolsTest,
    ::testing::Values(
        ToolCase{"MnPM", [](ZEQ& z) -> ui::Menu& { return z.MnPM; }, "C:\\Windows\\system32\\taskmgr.exe", ""},
        ToolCase{"MnRGD", [](ZEQ& z) -> ui::Menu& { return z.MnRGD; }, "C:\\Windows\\regedit.exe", ""},
        ToolCase{"MnSRE", [](ZEQ& z) -> ui::Menu& { return z.MnSRE; }, "C:\\Windows\\system32\\msconfig.exe", ""},
        ToolCase{"MnCMD", [](ZEQ& z) -> ui::Menu& { return z.MnCMD; }, "C:\\Windows\\system32\\cmd.exe", ""},
        ToolCase{"MnTutorial", [](ZEQ& z) -> ui::Menu& { return z.MnTutorial; }, "C:\\Windows\\system32\\notepad.exe",
                 "\"C:\\Kestrix\\readme.txt\""}),
    [](const ::testing::TestParamInfo<ToolCase>& tool) { return std::string(tool.param.item); });

TEST_F(AppTest, TheConfigurationToolIsTakenFromTheCacheWhenItIsThere) {
  InstallDatabase({});
  StartUp();
  const std::string cached = "C:\\Windows\\system32\\dllcache\\msconfig.exe";
  ASSERT_TRUE(platform.fakeFiles().AddFile(cached, "MZ").ok());
  ASSERT_TRUE(platform.fakeFiles().AddFile("C:\\Windows\\system32\\msconfig.exe", "MZ").ok());
  ZEQ& z = OpenMainWindow();
  ASSERT_TRUE(driver.Choose(z.MnSRE));
  ASSERT_EQ(platform.fakeShell().starts.size(), 1u);
  EXPECT_EQ(platform.fakeShell().starts[0].program, cached);
}

TEST_F(AppTest, TheReadmeOfAFolderWithBlanksIsOneArgument) {
  platform.system().SetApplicationFolder("C:\\Program Files\\Kestrix");
  ASSERT_TRUE(platform.fakeFiles().AddFile("C:\\Windows\\system32\\notepad.exe", "MZ").ok());
  Application local{backend, platform};
  Main(local);
  loop().Advance(2000);
  local.ShowMainWindow();
  ASSERT_TRUE(driver.Choose(local.MainWindow()->MnTutorial));
  ASSERT_EQ(platform.fakeShell().starts.size(), 1u);
  EXPECT_EQ(platform.fakeShell().starts[0].arguments, "\"C:\\Program Files\\Kestrix\\readme.txt\"");
}

}  // namespace
}  // namespace app::testing
