// The windows "关于" and "用户状态": their texts, their links and buttons, and the
// user-status lines kept from the first load.
#include <string>

#include "AppFixture.h"

namespace app::testing {
namespace {

class SmallWindowsTest : public AppTest {
 protected:
  void SetUp() override {
    InstallDatabase({});
    StartUp();
  }
};

TEST_F(SmallWindowsTest, AboutShowsTheMakerAndHides) {
  app.ShowAbout();
  About& about = *app.AboutForm().IfLoaded();
  EXPECT_TRUE(about.Visible());
  EXPECT_EQ(about.Caption(), "关于");
  EXPECT_EQ(about.Border(), ui::FormBorder::FixedSingle);
  EXPECT_FALSE(about.MinButton());
  EXPECT_FALSE(about.MaxButton());
  EXPECT_EQ(about.Label1.Caption(), "Kestrix");
  EXPECT_EQ(about.Label1.Align(), ui::Alignment::Center);
  EXPECT_EQ(about.Label3.Caption(), "Kestrix 开发组");
  EXPECT_EQ(about.Label5.Caption(), "Kestrix");
  EXPECT_EQ(about.Label7.Caption(), "support@kestrix.example");
  EXPECT_EQ(about.Label19.Caption(), "https://www.kestrix.example/");
  EXPECT_EQ(about.Label9.Caption(), "如果您发任意问题或者错误. 以及任何这个程序的需求，请邮件给我...");
  ASSERT_TRUE(driver.Click(about.Label19));
  ASSERT_EQ(platform.fakeShell().opened.size(), 1u);
  EXPECT_EQ(platform.fakeShell().opened[0].target, "https://www.kestrix.example/");
  ASSERT_TRUE(driver.Click(about.Abutton1));
  EXPECT_FALSE(about.Visible());
  EXPECT_TRUE(about.IsLoaded());
  // Showing it again brings back the same window.
  app.ShowAbout();
  EXPECT_EQ(app.AboutForm().IfLoaded(), &about);
}

TEST_F(SmallWindowsTest, StatusKeepsTheLinesOfItsFirstLoad) {
  platform.fakeMachine().SetVariable("username", "alice");
  ZEQ& z = OpenMainWindow();
  ASSERT_TRUE(driver.Click(z.Label21));
  StatusRegister& status = *app.StatusForm().IfLoaded();
  EXPECT_TRUE(status.Visible());
  EXPECT_EQ(status.Border(), ui::FormBorder::None);
  EXPECT_FALSE(status.ShowInTaskbar());
  EXPECT_EQ(status.Label1.Caption(), "用户状态");
  EXPECT_EQ(status.Frame1.Caption(), "状态");
  EXPECT_EQ(status.Label3.Caption(), "User Name : alice");
  ASSERT_TRUE(driver.Click(status.Abutton1));
  EXPECT_FALSE(status.Visible());
  platform.fakeMachine().SetVariable("username", "bob");
  ASSERT_TRUE(driver.Click(z.Label21));
  EXPECT_EQ(status.Label3.Caption(), "User Name : alice");
}

}  // namespace
}  // namespace app::testing
