// kestrix-cli repair and tweaks on the fake machine: their lines and exit codes.
#include <gtest/gtest.h>

#include "CaptureConsole.h"
#include "cli/Cli.h"
#include "platform/fake/FakePlatform.h"

namespace {

using cli::testing::CaptureConsole;

// Drives the repair and tweaks commands against a fake registry and fake drives, then checks exit
// codes, printed lines and the values left behind. Tests seed values with Store, execute a command
// with Run and read the result with Stored. The fixture's platform keeps its state from one run to
// the next, while Run empties the console. Refusals are switched on partway through a test, after
// the seeding. Exit code 1 goes with a change the system refused, 2 with a request that cannot be
// carried out as given.
constexpr const char* kSystem = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

class RepairCliTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args) {
    console = {};
    return cli::RunCli(args, platform, console);
  }
  // Returns the stored DWORD, or -1 when the key does not open or has no such value. The wider
  // signed type keeps -1 apart from 0xFFFFFFFF. A value that is there but cannot be read as a
  // DWORD gives 99, so a wrong type is not mistaken for a missing value.
  int64_t Stored(platform::Hive hive, const char* path, const char* name) {
    auto key = platform.registry().OpenKey(hive, path, platform::KeyAccess::Read);
    if (!key) return -1;
    auto value = (*key)->QueryValue(name);
    return value ? static_cast<int64_t>(platform::DwordOf(*value).value_or(99)) : -1;
  }
  // Creates the key if needed. A failed ASSERT in here leaves only this helper, so the calling
  // test carries on and fails with it.
  void Store(platform::Hive hive, const char* path, const char* name, uint32_t number) {
    ASSERT_TRUE((*platform.registry().CreateKey(hive, path))->SetValue(name, platform::DwordValue(number)).ok());
  }
  platform::fake::FakePlatform platform;
  CaptureConsole console;
};

TEST_F(RepairCliTest, RepairRegistryCountsAndNamesRefusedSteps) {
  Store(platform::Hive::CurrentUser, kSystem, "DisableTaskMgr", 1);
  EXPECT_EQ(Run({"repair", "registry"}), 0) << console.err;
  EXPECT_EQ(console.out, "repaired: 105 steps, refused: 0\n");
  // The repair deletes the value; setting it to 0 would read as 0 here.
  EXPECT_EQ(Stored(platform::Hive::CurrentUser, kSystem, "DisableTaskMgr"), -1);

  // Malware changes two of the classes' values again; a user who may not write them
  // is refused those two changes, and only those: the other classes' values are
  // already as the repair leaves them.
  auto exefile = platform.registry().CreateKey(platform::Hive::ClassesRoot, "exefile");
  ASSERT_TRUE(exefile.ok());
  ASSERT_TRUE((*exefile)->SetValue("NeverShowExt", platform::StringValue("")).ok());
  auto open = platform.registry().CreateKey(platform::Hive::ClassesRoot, "exefile\\shell\\open\\command");
  ASSERT_TRUE(open.ok());
  // The empty name addresses the key's default value, which the refusal line shows as (default).
  ASSERT_TRUE((*open)->SetValue("", platform::StringValue("C:\\Temp\\worm.exe \"%1\" %*")).ok());
  // This has to follow the seeding above, which writes to the same hive.
  platform.fakeRegistry().DenyChanges(platform::Hive::ClassesRoot);
  EXPECT_EQ(Run({"repair", "registry"}), 1);
  // 103 and 2 make up the 105 steps of the first run, so a step whose value is already right
  // counts as repaired even in a hive that refuses changes. Refusals are listed by step number:
  // NeverShowExt was changed first above but comes last, as step 68.
  EXPECT_EQ(console.out,
            "repaired: 103 steps, refused: 2\n"
            "refused: step 2 HKCR\\exefile\\shell\\open\\command\\(default)\n"
            "refused: step 68 HKCR\\exefile\\NeverShowExt\n");
}

TEST_F(RepairCliTest, RegistryCommandsNeedTheSystemsRegistry) {
  auto native = platform::CreateNativePlatform();
  // On a machine whose own registry is behind this platform, the loop below would really repair
  // it, so the skip must come first.
  if (native->registry().HoldsSystemSettings()) GTEST_SKIP() << "this platform has the system's registry";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"repair", "registry"}, std::vector<std::string>{"tweaks", "list"}}) {
    // Run is tied to the fake platform, so RunCli is called directly and the console has to be
    // emptied by hand.
    console = {};
    EXPECT_EQ(cli::RunCli(args, *native, console), 2);
    EXPECT_NE(console.err.find("available on Windows only"), std::string::npos) << console.err;
    EXPECT_EQ(console.out, "");
  }
}

TEST_F(RepairCliTest, RepairAutorunNamesWhatWentAndWhatStayed) {
  platform.fakeFiles().AddDrive('E');
  ASSERT_TRUE(platform.fakeFiles().AddFile("C:\\autorun.inf", "[autorun]").ok());
  // The read-only attribute must not save the file: it is expected among the removed ones.
  ASSERT_TRUE(platform.fakeFiles().SetAttributes("C:\\autorun.inf", platform::attr::ReadOnly).ok());
  // A folder of that name is kept, and keeping it is no failure, so the run still exits 0.
  ASSERT_TRUE(platform.fakeFiles().AddFolder("E:\\autorun.inf").ok());
  EXPECT_EQ(Run({"repair", "autorun"}), 0) << console.err;
  EXPECT_EQ(console.out, "removed: C:\\autorun.inf\nkept: E:\\autorun.inf (a folder, left alone)\n");

  // The first run removed this file, so it is put back before being locked.
  ASSERT_TRUE(platform.fakeFiles().AddFile("C:\\autorun.inf", "[autorun]").ok());
  ASSERT_TRUE(platform.fakeFiles().Lock("C:\\autorun.inf").ok());
  EXPECT_EQ(Run({"repair", "autorun", "--drive", "C:\\"}), 1);
  // With --drive only C: is looked at, so the folder still on E: has no line here.
  EXPECT_EQ(console.out, "kept: C:\\autorun.inf (Permission denied)\n");
  EXPECT_EQ(Run({"repair", "autorun", "--drive", "Q:\\"}), 2);
  EXPECT_NE(console.err.find("Q:\\: no such drive or folder"), std::string::npos);
  EXPECT_EQ(Run({"repair", "autorun", "--drive"}), 2);
  EXPECT_EQ(Run({"repair", "everything"}), 2);
}

TEST_F(RepairCliTest, TweaksListShowsTheBoxesAsLoaded) {
  // Only the machine hive holds the value, and the 2 stored there is what box 0 shows.
  Store(platform::Hive::LocalMachine, kSystem, "DisableTaskMgr", 2);
  EXPECT_EQ(Run({"tweaks", "list"}), 0);
  size_t lines = 0;
  for (char c : console.out) lines += c == '\n';
  // One line per box, numbered 0 to 35, which makes 36 the first number that tweaks set refuses.
  EXPECT_EQ(lines, 36u);
  EXPECT_EQ(console.out.substr(0, console.out.find('\n')), "0\tDisableTaskMgr\t任务管理器禁止\t2");
  // The newline in front ties the match to the start of a line.
  EXPECT_NE(console.out.find("\n16\tHideFileExt\t显示未知文件类型扩展名\t1\n"), std::string::npos);
}

TEST_F(RepairCliTest, TweaksSetWritesTheNamedBoxesOrNothingOnABadChange) {
  Store(platform::Hive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "Hidden", 1);
  // The first change is valid and the second names a box past the last one. The whole command is
  // refused, and the check on DisableTaskMgr below shows that the valid half was not written
  // either.
  EXPECT_EQ(Run({"tweaks", "set", "0=1", "36=1"}), 2);
  EXPECT_EQ(Run({"tweaks", "set", "0=3"}), 2);
  EXPECT_EQ(Run({"tweaks", "set", "x"}), 2);
  EXPECT_EQ(Stored(platform::Hive::LocalMachine, kSystem, "DisableTaskMgr"), -1);

  EXPECT_EQ(Run({"tweaks", "set", "0=1", "15=0"}), 0) << console.err;
  EXPECT_EQ(Stored(platform::Hive::CurrentUser, kSystem, "DisableTaskMgr"), 1);
  EXPECT_EQ(Stored(platform::Hive::LocalMachine, kSystem, "DisableTaskMgr"), 1);
  // Box 15 set to 0 stores 2 in Hidden, so the state of a box is not always the number written.
  EXPECT_EQ(
      Stored(platform::Hive::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", "Hidden"),
      2);

  platform.fakeRegistry().DenyChanges(platform::Hive::LocalMachine);
  // Only the machine hive refuses, and one refused write is enough for exit code 1.
  EXPECT_EQ(Run({"tweaks", "set", "1=1"}), 1);
  EXPECT_NE(console.out.find("refused: HKLM\\" + std::string(kSystem) + "\\DisableRegistryTools\n"), std::string::npos)
      << console.out;
}

TEST_F(RepairCliTest, TweaksSetWritesOnlyTheValuesOfTheBoxesNamed) {
  constexpr const char* kAdvanced = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
  Store(platform::Hive::LocalMachine, kSystem, "DisableRegistryTools", 1);
  Store(platform::Hive::CurrentUser, kAdvanced, "HideFileExt", 1);
  // Drops the lines of the seeding above, so the journal holds only what the command does.
  platform.fakeRegistry().Journal().clear();
  EXPECT_EQ(Run({"tweaks", "set", "0=1"}), 0) << console.err;
  EXPECT_EQ(console.out, "applied: 2 writes, refused: 0\n");
  std::vector<std::string> values;
  for (const std::string& line : platform.fakeRegistry().Journal()) {
    // Keeps the value writes and leaves out those to Shell Icon Size, which belong to neither
    // hive's DisableTaskMgr. The comparison below then shows exactly which box values were
    // touched, user hive first.
    if (line.rfind("set ", 0) == 0 && line.find("Shell Icon Size") == std::string::npos) values.push_back(line);
  }
  EXPECT_EQ(values, (std::vector<std::string>{"set HKCU\\" + std::string(kSystem) + "\\DisableTaskMgr",
                                              "set HKLM\\" + std::string(kSystem) + "\\DisableTaskMgr"}));
  EXPECT_EQ(Stored(platform::Hive::LocalMachine, kSystem, "DisableRegistryTools"), 1);
  EXPECT_EQ(Stored(platform::Hive::CurrentUser, kAdvanced, "HideFileExt"), 1);
}

TEST_F(RepairCliTest, TweaksSetOfABoxThatSharesItsValueIsNotUndoneByTheOther) {
  constexpr const char* kExplorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
  constexpr const char* kRestrictions = "Software\\Policies\\Microsoft\\Internet Explorer\\Restrictions";
  // Each case starts with both shared values at 1. With 5=0, box 25 still stands for the same
  // value: if it were written as loaded, the 1 would come back, but the value must be gone (-1)
  // from both hives. Boxes that share a value may be named together when they agree, as in 5=1 and
  // 25=1. When they differ, or one box is given two states, the command exits 2 and both values
  // stay at 1.
  const struct {
    std::vector<std::string> changes;
    int exit;
    int64_t contextMenu;     // NoViewContextMenu in both hives afterwards (boxes 5 and 25)
    int64_t browserOptions;  // NoBrowserOptions afterwards (boxes 28 to 30)
    std::string error;
  } cases[] = {
      {{"5=0"}, 0, -1, 1, ""},
      {{"25=0"}, 0, -1, 1, ""},
      {{"29=0"}, 0, 1, -1, ""},
      {{"5=0", "25=0", "28=0", "30=0"}, 0, -1, -1, ""},
      {{"5=1", "25=1"}, 0, 1, 1, ""},
      {{"5=0", "25=1"}, 2, 1, 1, "5=0 and 25=1 set the same value NoViewContextMenu"},
      {{"30=1", "0=1", "28=0"}, 2, 1, 1, "30=1 and 28=0 set the same value NoBrowserOptions"},
      {{"25=2", "25=0"}, 2, 1, 1, "25=2 and 25=0 set the same value"},
  };
  for (const auto& c : cases) {
    const std::string what = ::testing::PrintToString(c.changes);
    // Seeded afresh in each round, since an earlier case may have deleted the values: the first
    // one leaves NoViewContextMenu in neither hive.
    for (platform::Hive hive : {platform::Hive::CurrentUser, platform::Hive::LocalMachine})
      Store(hive, kExplorer, "NoViewContextMenu", 1);
    Store(platform::Hive::CurrentUser, kRestrictions, "NoBrowserOptions", 1);
    // Box 0 starts at 0, so the case with 0=1 between two conflicting changes would show up as 1
    // if anything were written before the refusal.
    Store(platform::Hive::CurrentUser, kSystem, "DisableTaskMgr", 0);
    std::vector<std::string> args{"tweaks", "set"};
    args.insert(args.end(), c.changes.begin(), c.changes.end());
    EXPECT_EQ(Run(args), c.exit) << what << console.err;
    for (platform::Hive hive : {platform::Hive::CurrentUser, platform::Hive::LocalMachine})
      EXPECT_EQ(Stored(hive, kExplorer, "NoViewContextMenu"), c.contextMenu) << what;
    EXPECT_EQ(Stored(platform::Hive::CurrentUser, kRestrictions, "NoBrowserOptions"), c.browserOptions) << what;
    if (!c.error.empty()) {
      // Looks for a part of the message only, because the last case does not spell out the value's
      // name.
      EXPECT_NE(console.err.find(c.error), std::string::npos) << what << console.err;
      EXPECT_EQ(console.out, "") << what;
      // Refused before anything was written: box 0 of the same command included.
      EXPECT_EQ(Stored(platform::Hive::CurrentUser, kSystem, "DisableTaskMgr"), 0) << what;
    }
  }
}

}  // namespace
