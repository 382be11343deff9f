// The fake registry's own behaviour: a hive that refuses changes, the journal, keys
// deleted under an open handle; the fake desktop's one lock at a time; scripted drives.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"

namespace platform::fake {
namespace {

int ErrorOf(const base::Expected<void>& r) { return r.ok() ? 0 : r.error().number; }
template <class T>
int ErrorOf(const base::Expected<T>& r) {
  return r.ok() ? 0 : r.error().number;
}

TEST(MemoryRegistry, DeniedHiveRefusesEveryChangeButStillReads) {
  MemoryRegistry registry;
  ASSERT_TRUE((*registry.CreateKey(Hive::LocalMachine, "Software\\Policy"))->SetValue("v", DwordValue(1)).ok());
  registry.DenyChanges(Hive::LocalMachine);
  EXPECT_EQ(ErrorOf(registry.CreateKey(Hive::LocalMachine, "Software\\Policy")), 70);
  EXPECT_EQ(ErrorOf(registry.CreateKey(Hive::LocalMachine, "Software\\New")), 70);
  EXPECT_EQ(ErrorOf(registry.OpenKey(Hive::LocalMachine, "Software\\Policy", KeyAccess::ReadWrite)), 70);
  EXPECT_EQ(ErrorOf(registry.DeleteKey(Hive::LocalMachine, "Software\\Policy")), 70);
  // What is missing stays "not found", as the system answers before it checks rights.
  EXPECT_EQ(ErrorOf(registry.OpenKey(Hive::LocalMachine, "Software\\Missing", KeyAccess::ReadWrite)), 53);
  EXPECT_EQ(ErrorOf(registry.DeleteKey(Hive::LocalMachine, "Software\\Missing")), 53);
  auto read = registry.OpenKey(Hive::LocalMachine, "Software\\Policy", KeyAccess::Read);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(DwordOf(*(*read)->QueryValue("v")), 1u);
  EXPECT_FALSE(registry.KeyExists(Hive::LocalMachine, "Software\\New"));
  // Other hives are not touched by the denial.
  EXPECT_TRUE(registry.CreateKey(Hive::CurrentUser, "Software\\Policy").ok());
  registry.DenyChanges(Hive::LocalMachine, false);
  EXPECT_TRUE(registry.DeleteKey(Hive::LocalMachine, "Software\\Policy").ok());
}

TEST(MemoryRegistry, JournalAndSnapshotShowChangesInTheCaseTheyWereMade) {
  MemoryRegistry registry;
  auto key = registry.CreateKey(Hive::CurrentUser, "Control Panel\\Desktop\\");
  ASSERT_TRUE(key.ok());
  ASSERT_TRUE((*key)->SetValue("Wallpaper", StringValue("x")).ok());
  ASSERT_TRUE((*key)->SetValue("WALLPAPER", StringValue("y")).ok());
  ASSERT_TRUE((*key)->SetValue("", DwordValue(3)).ok());
  ASSERT_TRUE((*key)->DeleteValue("wallpaper").ok());
  EXPECT_EQ(
      registry.Journal(),
      (std::vector<std::string>{
          "create HKCU\\Control Panel", "create HKCU\\Control Panel\\Desktop",
          "set HKCU\\Control Panel\\Desktop\\Wallpaper", "set HKCU\\Control Panel\\Desktop\\Wallpaper",
          "set HKCU\\Control Panel\\Desktop\\(default)", "delete value HKCU\\Control Panel\\Desktop\\Wallpaper"}));
  const auto snapshot = registry.Snapshot();
  ASSERT_EQ(snapshot.size(), 2u);
  EXPECT_EQ(snapshot.at("HKCU\\Control Panel\\"), RegistryValue{});
  EXPECT_EQ(snapshot.at("HKCU\\Control Panel\\Desktop\\(default)"), DwordValue(3));
}

TEST(MemoryRegistry, KeyDeletedUnderAnOpenHandleFailsItsOperations) {
  MemoryRegistry registry;
  auto key = registry.CreateKey(Hive::ClassesRoot, "exefile\\shell");
  ASSERT_TRUE(key.ok());
  ASSERT_TRUE(registry.DeleteKey(Hive::ClassesRoot, "EXEFILE\\Shell").ok());
  EXPECT_EQ(ErrorOf((*key)->SetValue("v", DwordValue(1))), 75);
  EXPECT_EQ(ErrorOf((*key)->QueryValue("v")), 75);
  // Made again, it is a new, empty key.
  EXPECT_TRUE(registry.CreateKey(Hive::ClassesRoot, "exefile\\shell").ok());
  EXPECT_EQ(registry.Snapshot().count("HKCR\\exefile\\shell\\"), 1u);
  EXPECT_EQ(ErrorOf(registry.DeleteKey(Hive::ClassesRoot, "")), 75);
}

TEST(FakeDesktop, OneLockAtATimeAndBroadcastsInTheJournal) {
  FakePlatform platform;
  {
    auto first = platform.desktop().LockDesktopDrawing();
    EXPECT_TRUE(platform.fakeDesktop().DrawingLocked());
    { auto second = platform.desktop().LockDesktopDrawing(); }
    // The lock that held nothing released nothing.
    EXPECT_TRUE(platform.fakeDesktop().DrawingLocked());
    platform.desktop().BroadcastSettingChange(42, 10000);
  }
  EXPECT_FALSE(platform.fakeDesktop().DrawingLocked());
  EXPECT_EQ(platform.fakeRegistry().Journal(),
            (std::vector<std::string>{"lock desktop", "broadcast 42 10000", "unlock desktop"}));
}

TEST(FakeFiles, DriveRootsAreTheDrivesOrTheScriptedList) {
  FakePlatform platform;
  platform.fakeFiles().AddDrive('e');
  EXPECT_EQ(platform.files().DriveRoots(), (std::vector<std::string>{"C:\\", "E:\\"}));
  platform.fakeFiles().SetDriveRoots(std::vector<std::string>{"A:\\", "C:\\"});
  EXPECT_EQ(platform.files().DriveRoots(), (std::vector<std::string>{"A:\\", "C:\\"}));
  platform.fakeFiles().SetDriveRoots(std::nullopt);
  EXPECT_EQ(platform.files().DriveRoots().size(), 2u);
}

}  // namespace
}  // namespace platform::fake
