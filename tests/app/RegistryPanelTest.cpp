// The registry panel on the fake machine: the repair's confirmation, animation, cancel
// and status texts; the policy boxes loaded, changed and applied; autorun removal's box.
#include <gtest/gtest.h>

#include "PanelFixture.h"

namespace app::testing {
namespace {

// Clicks the registry panel's controls through the driver, then reads back the controls, the
// message boxes and the fake registry's values. SetUp seeds the registry before the program
// starts, and each test calls Open to start it and reach the panel. A box's answer is queued
// before the click that raises it. The tests advance the loop by hand, which lets them look at the
// repair between two ticks.
constexpr const char* kSystem = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr const char* kAdvanced = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
const std::string kRepairQuestion =
    Box("确认需要修复注册表 ?", "Kestrix", ui::MsgBoxIcon::Exclamation, ui::MsgBoxButtons::YesNo);

class RegistryPanelTest : public PanelTest {
 protected:
  // DisableTaskMgr is 1 in both hives, which box 0 shows as ticked. DisableRegistryTools is 2 in
  // one hive only, which box 1 shows as grayed.
  void SetUp() override {
    InstallRecords({{"Trojan.A", "ABCDEF"}});
    Store(platform::Hive::LocalMachine, kSystem, "DisableTaskMgr", 1);
    Store(platform::Hive::CurrentUser, kSystem, "DisableTaskMgr", 1);
    Store(platform::Hive::LocalMachine, kSystem, "DisableRegistryTools", 2);
    platform.fakeMachine().SetVariable("username", "张三");
  }
  // Anything the panel should meet while loading, such as a denied hive, has to be set up before
  // this call. Boxes from start-up are dropped, so Boxes() holds just what the test itself causes.
  // A failed ASSERT leaves this function but not the calling test.
  void Open() {
    StartUp();
    z = &OpenMainWindow();
    ASSERT_TRUE(driver.Click(z->Label17));
    backend.ClearBoxes();
  }
  void Store(platform::Hive hive, const char* path, const char* name, uint32_t number) {
    ASSERT_TRUE((*platform.registry().CreateKey(hive, path))->SetValue(name, platform::DwordValue(number)).ok());
  }
  // Gives -1 for a missing key or value and 99 for a value that is not a number. The wider type
  // keeps -1 apart from real data: a stored 0xFFFFFFFF comes back as 4294967295.
  int64_t Stored(platform::Hive hive, const char* path, const char* name) {
    auto key = platform.registry().OpenKey(hive, path, platform::KeyAccess::Read);
    if (!key) return -1;
    auto value = (*key)->QueryValue(name);
    return value ? static_cast<int64_t>(platform::DwordOf(*value).value_or(99)) : -1;
  }
  RegistryPanel& panel() { return z->registryPanel; }
  ZEQ* z = nullptr;
};

TEST_F(RegistryPanelTest, AnsweringNoChangesNothing) {
  Open();
  backend.AnswerNextBox(ui::MsgBoxResult::No);
  ASSERT_TRUE(driver.Click(panel().Abutton3));
  EXPECT_EQ(Boxes(), std::vector<std::string>{kRepairQuestion});
  // After No the timer must not be running, or the repair would start without consent.
  EXPECT_FALSE(panel().Fixed.Enabled());
  EXPECT_EQ(panel().LblFixed.Caption(), "");
  EXPECT_EQ(panel().PBFix->Value(), 0);
}

TEST_F(RegistryPanelTest, RepairRunsOnTheHundredAndFirstTickAndSaysSo) {
  Open();
  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  ASSERT_TRUE(driver.Click(panel().Abutton3));
  EXPECT_TRUE(panel().Fixed.Enabled());
  EXPECT_EQ(panel().LblFixed.Caption(), "请稍候一些时间...");
  // A tick comes every 70 ms, so 7000 ms make 100 ticks: the bar is full but nothing has been
  // written yet.
  loop().Advance(70 * 100);
  EXPECT_EQ(panel().PBFix->Value(), 100);
  EXPECT_EQ(Stored(platform::Hive::LocalMachine, kSystem, "DisableTaskMgr"), 1);
  // Tick 101 stops the timer, empties the bar and does the repair, which deletes the seeded value.
  loop().Advance(70);
  EXPECT_FALSE(panel().Fixed.Enabled());
  EXPECT_EQ(panel().PBFix->Value(), 0);
  EXPECT_EQ(panel().LblFixed.Caption(), "已使用vuru修复注册表！");
  EXPECT_EQ(Stored(platform::Hive::LocalMachine, kSystem, "DisableTaskMgr"), -1);
  // The user's name went into the registry and into the user-status window.
  auto key = platform.registry().OpenKey(platform::Hive::LocalMachine,
                                         "Software\\Microsoft\\Windows NT\\CurrentVersion", platform::KeyAccess::Read);
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(platform::TextOf(*(*key)->QueryValue("RegisteredOwner")), "张三");
  EXPECT_EQ(app.StatusForm().Get().Label3.Caption(), "User Name : 张三");
}

TEST_F(RegistryPanelTest, ASecondClickStopsTheAnimationAndAThirdStartsAgain) {
  Open();
  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  ASSERT_TRUE(driver.Click(panel().Abutton3));
  loop().Advance(70 * 40);
  ASSERT_TRUE(driver.Click(panel().Abutton3));
  EXPECT_FALSE(panel().Fixed.Enabled());
  const int stoppedAt = panel().PBFix->Value();
  // The bar should be near 40 after 40 ticks; the loose bound avoids tying the test to the exact
  // step.
  EXPECT_GT(stoppedAt, 30);
  // 200 more ticks would carry a running timer well past tick 101, so an unchanged bar and
  // registry prove that it stopped.
  loop().Advance(70 * 200);
  EXPECT_EQ(panel().PBFix->Value(), stoppedAt);
  EXPECT_EQ(panel().LblFixed.Caption(), "请稍候一些时间...");
  EXPECT_EQ(Stored(platform::Hive::LocalMachine, kSystem, "DisableTaskMgr"), 1);
  EXPECT_EQ(Boxes().size(), 1u);

  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  ASSERT_TRUE(driver.Click(panel().Abutton3));
  // The stopping click asked nothing; starting again asks a second time and begins at 0, not where
  // the bar stood.
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(panel().PBFix->Value(), 0);
}

TEST_F(RegistryPanelTest, RefusedStepsAreCountedInsteadOfReportedAsSuccess) {
  platform.fakeRegistry().DenyChanges(platform::Hive::ClassesRoot);
  Open();
  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  ASSERT_TRUE(driver.Click(panel().Abutton3));
  // All 101 ticks in one go: the refused steps do not end the repair early, they are added up for
  // the final text.
  loop().Advance(70 * 101);
  EXPECT_EQ(panel().LblFixed.Caption(), "修复完成，但有 8 项被拒绝（需要管理员权限）。");
}

TEST_F(RegistryPanelTest, BoxesShowTheMachinesValuesAndApplyIsOfferedAfterAChange) {
  Open();
  EXPECT_EQ(panel().chkSystem[0].Value(), ui::CheckState::Checked);
  EXPECT_EQ(panel().chkSystem[1].Value(), ui::CheckState::Grayed);
  EXPECT_EQ(panel().chkSystem[16].Value(), ui::CheckState::Checked);
  EXPECT_EQ(panel().chkSystem[15].Value(), ui::CheckState::Unchecked);
  EXPECT_EQ(panel().chkSystem[0].Tag(), "DisableTaskMgr");
  // The trailing space belongs to the expected tag; trimming it on either side breaks the match.
  EXPECT_EQ(panel().chkSystem[14].Tag(), "ShowSuperHidden ");
  EXPECT_FALSE(panel().cmdTweak[0].Enabled());
  EXPECT_TRUE(panel().cekLoad());
  // Filling the boxes from the registry must not count as a change by the user.
  EXPECT_FALSE(panel().CekSetting());

  ASSERT_TRUE(driver.Click(panel().chkSystem[15]));
  EXPECT_TRUE(panel().CekSetting());
  EXPECT_TRUE(panel().cmdTweak[0].Enabled());
  EXPECT_EQ(panel().cmdTweak[0].Caption(), "应用");

  // Emptied so that the last entry checked below can only come from this apply.
  platform.fakeRegistry().Journal().clear();
  ASSERT_TRUE(driver.Click(panel().cmdTweak[0]));
  EXPECT_FALSE(panel().cmdTweak[0].Enabled());
  EXPECT_EQ(panel().cmdTweak[0].Caption(), "未作改变");
  EXPECT_EQ(Stored(platform::Hive::CurrentUser, kAdvanced, "Hidden"), 1);
  // The grayed box counts as ticked.
  EXPECT_EQ(Stored(platform::Hive::CurrentUser, kSystem, "DisableRegistryTools"), 1);
  // SetUp stored 2 here, so apply also writes boxes the user never touched.
  EXPECT_EQ(Stored(platform::Hive::LocalMachine, kSystem, "DisableRegistryTools"), 1);
  // The desktop is released last, after the values are written.
  EXPECT_EQ(platform.fakeRegistry().Journal().back(), "unlock desktop");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(RegistryPanelTest, TickAllAndClearAllCountAsChanges) {
  Open();
  ASSERT_TRUE(driver.Click(panel().cmdTweak[2]));
  for (int i = 0; i < 36; ++i) EXPECT_EQ(panel().chkSystem[i].Value(), ui::CheckState::Unchecked) << i;
  EXPECT_TRUE(panel().cmdTweak[0].Enabled());
  ASSERT_TRUE(driver.Click(panel().cmdTweak[0]));
  // Clearing a box may delete its value, as here, or write one: HideFileExt becomes 1.
  EXPECT_EQ(Stored(platform::Hive::LocalMachine, kSystem, "DisableTaskMgr"), -1);
  EXPECT_EQ(Stored(platform::Hive::CurrentUser, kAdvanced, "HideFileExt"), 1);
  ASSERT_TRUE(driver.Click(panel().cmdTweak[1]));
  for (int i = 0; i < 36; ++i) EXPECT_EQ(panel().chkSystem[i].Value(), ui::CheckState::Checked) << i;
  EXPECT_EQ(panel().cmdTweak[0].Caption(), "应用");
}

TEST_F(RegistryPanelTest, WhileApplyWritesNoBoxCanChangeSoNoneIsLeftUnwritten) {
  Open();
  ASSERT_TRUE(driver.Click(panel().chkSystem[15]));
  std::vector<std::string> accepted;
  // Stays -1 if the callback never runs. Without it the test could pass with no click tried, since
  // the accepted list would be empty as well.
  int enabledBoxes = -1;
  // After box 0 is written the user clears it, ticks all and applies again.
  loop().DuringNextPump([&] {
    // A refused click returns false, so the clicks that got through are collected rather than
    // asserted.
    if (driver.Click(panel().chkSystem[0])) accepted.push_back("box 0");
    if (driver.Click(panel().cmdTweak[1])) accepted.push_back("全选");
    if (driver.Click(panel().cmdTweak[0])) accepted.push_back("应用");
    enabledBoxes = 0;
    for (int i = 0; i < 36; ++i) enabledBoxes += panel().chkSystem[i].Enabled() ? 1 : 0;
  });
  ASSERT_TRUE(driver.Click(panel().cmdTweak[0]));
  EXPECT_EQ(accepted, std::vector<std::string>{});
  EXPECT_EQ(enabledBoxes, 0);
  // Afterwards the boxes take changes again, and "未作改变" is what it says: every box
  // shows what is stored (a grayed box is stored as ticked).
  for (int i = 0; i < 36; ++i) EXPECT_TRUE(panel().chkSystem[i].Enabled()) << i;
  EXPECT_TRUE(panel().cmdTweak[1].Enabled());
  EXPECT_TRUE(panel().cmdTweak[2].Enabled());
  EXPECT_FALSE(panel().cmdTweak[0].Enabled());
  EXPECT_EQ(panel().cmdTweak[0].Caption(), "未作改变");
  // Reads the registry afresh, so the boxes are compared with what was stored and not with the
  // panel's own memory.
  repair::cRegistry registry(platform.registry());
  const auto stored = repair::LoadTweakStates(registry);
  ASSERT_EQ(stored.size(), 36u);
  for (int i = 0; i < 36; ++i) {
    ASSERT_TRUE(stored[static_cast<size_t>(i)].has_value()) << i;
    // Both sides are reduced to set or not set, because a grayed box was written as a ticked one
    // and now reads back as such.
    EXPECT_EQ(*stored[static_cast<size_t>(i)] != repair::BoxState::Cleared,
              panel().chkSystem[i].Value() != ui::CheckState::Unchecked)
        << "box " << i;
  }
}

TEST_F(RegistryPanelTest, RefusedTweaksAreToldInABox) {
  platform.fakeRegistry().DenyChanges(platform::Hive::LocalMachine);
  Open();
  // Some box has to change first, because apply is disabled until then.
  ASSERT_TRUE(driver.Click(panel().chkSystem[2]));
  ASSERT_TRUE(driver.Click(panel().cmdTweak[0]));
  ASSERT_EQ(Boxes().size(), 1u);
  // Just the middle of the text is matched, which leaves the number of refusals open.
  EXPECT_NE(Boxes()[0].find("项被拒绝（需要管理员权限）"), std::string::npos) << Boxes()[0];
}

TEST_F(RegistryPanelTest, AutorunRemovalNamesTheDrivesWhereTheFileSurvived) {
  platform.fakeFiles().AddDrive('E');
  AddFile("C:\\autorun.inf", "[autorun]");
  // The read-only mark must not keep the file from being removed. Drive E has no such file yet and
  // must not be reported as a failure.
  ASSERT_TRUE(platform.fakeFiles().SetAttributes("C:\\autorun.inf", platform::attr::ReadOnly).ok());
  Open();
  ASSERT_TRUE(driver.Click(panel().Abutton5));
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         Box("Autorun.inf 已经从所选驱动器中删除.", "Kestrix", ui::MsgBoxIcon::Information)});
  EXPECT_FALSE(Exists("C:\\autorun.inf"));

  AddFile("E:\\autorun.inf", "[autorun]");
  // The locked file on E cannot be deleted, while the one on C is already gone, so the box names E
  // alone.
  ASSERT_TRUE(platform.fakeFiles().Lock("E:\\autorun.inf").ok());
  backend.ClearBoxes();
  ASSERT_TRUE(driver.Click(panel().Abutton5));
  EXPECT_EQ(Boxes(), std::vector<std::string>{
                         Box("以下驱动器中的 Autorun.inf 无法删除: E:\\", "Kestrix", ui::MsgBoxIcon::Exclamation)});
}

}  // namespace
}  // namespace app::testing
