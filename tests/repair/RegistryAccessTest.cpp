// cRegistry on the fake registry: what each operation leaves behind and what it says
// it did, refusals and missing keys told apart.
#include "repair/engine/RegistryAccess.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"

namespace repair {
namespace {

using platform::MemoryRegistry;

// Checks cRegistry through the in-memory registry it wraps: a test calls an operation, compares
// the StepOutcome it returns, then looks into the store for what really changed. Both members
// share one state, so the store can be seeded, denied changes or read behind cRegistry's back. The
// journal shows whether a write took place at all, which the stored values alone cannot show when
// old and new are equal. The store must be declared before the registry, which is built on a
// reference to it.
class RegistryAccessTest : public ::testing::Test {
 protected:
  // Reads type and raw bytes straight from the store, so a wrong type or a missing terminator
  // shows up. A missing key and a missing value both give nullopt.
  std::optional<platform::RegistryValue> Value(Hive hive, const std::string& path, const std::string& name) {
    auto key = store.OpenKey(hive, path, platform::KeyAccess::Read);
    if (!key) return std::nullopt;
    auto value = (*key)->QueryValue(name);
    if (!value) return std::nullopt;
    return *value;
  }
  MemoryRegistry store;
  cRegistry registry{store};
};

TEST_F(RegistryAccessTest, SaveSettingsCreateEveryMissingKeyAndStoreTypedValues) {
  EXPECT_EQ(registry.SaveSettingString(Hive::CurrentUser, "A\\B\\C", "Text", "中文"), StepOutcome::Done);
  // The trailing backslash names the same key as the path without it, as the reads below show.
  EXPECT_EQ(registry.SaveSettingLong(Hive::CurrentUser, "A\\B\\D\\", "Number", -1), StepOutcome::Done);
  EXPECT_TRUE(store.KeyExists(Hive::CurrentUser, "A\\B"));
  // Two UTF-16 units and the terminating NUL.
  EXPECT_EQ(Value(Hive::CurrentUser, "A\\B\\C", "Text"),
            (platform::RegistryValue{platform::regtype::String, {0x2D, 0x4E, 0x87, 0x65, 0, 0}}));
  // Key and value are asked for in lower case although they were saved in mixed case. The number
  // -1 is stored as the 32-bit pattern 0xFFFFFFFF and comes back as -1, not as 4294967295.
  EXPECT_EQ(Value(Hive::CurrentUser, "a\\b\\d", "number"),
            (platform::RegistryValue{platform::regtype::Dword, {0xFF, 0xFF, 0xFF, 0xFF}}));
  EXPECT_EQ(registry.GetSettingLong(Hive::CurrentUser, "A\\B\\D", "Number", 0), -1);
  // An empty name addresses the key's default value, and an empty text is still stored as its
  // two-byte terminator, not as no data.
  EXPECT_EQ(registry.SaveSettingString(Hive::CurrentUser, "A", "", ""), StepOutcome::Done);
  EXPECT_EQ(Value(Hive::CurrentUser, "A", ""), (platform::RegistryValue{platform::regtype::String, {0, 0}}));
}

TEST_F(RegistryAccessTest, GetSettingLongGivesTheDefaultForAnythingButADword) {
  ASSERT_EQ(registry.SaveSettingString(Hive::CurrentUser, "K", "Text", "1"), StepOutcome::Done);
  // These four bytes would read as 1 if only the size counted. The type is what makes
  // GetSettingLong fall back to the default, 5.
  ASSERT_TRUE((*store.OpenKey(Hive::CurrentUser, "K", platform::KeyAccess::ReadWrite))
                  ->SetValue("Binary", {platform::regtype::Binary, {1, 0, 0, 0}})
                  .ok());
  for (const char* name : {"Text", "Binary", "Missing"}) {
    EXPECT_EQ(registry.GetSettingLong(Hive::CurrentUser, "K", name, 5), 5) << name;
  }
  EXPECT_EQ(registry.GetSettingLong(Hive::CurrentUser, "Missing", "Text", 0), 0);
}

TEST_F(RegistryAccessTest, DeletingWhatIsNotThereIsAbsentAndCreatesNothing) {
  EXPECT_EQ(registry.DeleteValue(Hive::CurrentUser, "No\\Such\\Key", "v"), StepOutcome::Absent);
  EXPECT_EQ(registry.DeleteKey(Hive::CurrentUser, "No\\Such\\Key"), StepOutcome::Absent);
  // The snapshot lists keys as well as values, so an empty one proves that no part of the path was
  // created on the way.
  EXPECT_TRUE(store.Snapshot().empty());
  ASSERT_EQ(registry.SaveSettingLong(Hive::CurrentUser, "K", "v", 1), StepOutcome::Done);
  EXPECT_EQ(registry.DeleteValue(Hive::CurrentUser, "K", "other"), StepOutcome::Absent);
  EXPECT_EQ(registry.DeleteValue(Hive::CurrentUser, "K", "V"), StepOutcome::Done);
}

// A key is deleted only when it has no subkeys, so a tree has to go from the leaves up: the child
// first, then the parent that was kept before.
TEST_F(RegistryAccessTest, KeyWithSubkeysIsKeptWithThem) {
  ASSERT_EQ(registry.SaveSettingLong(Hive::CurrentUser, "P\\Child", "v", 1), StepOutcome::Done);
  EXPECT_EQ(registry.DeleteKey(Hive::CurrentUser, "P"), StepOutcome::Kept);
  EXPECT_TRUE(store.KeyExists(Hive::CurrentUser, "P\\Child"));
  EXPECT_EQ(registry.DeleteKey(Hive::CurrentUser, "P\\Child"), StepOutcome::Done);
  EXPECT_EQ(registry.DeleteKey(Hive::CurrentUser, "P"), StepOutcome::Done);
}

TEST_F(RegistryAccessTest, AccountsWhoseHiveIsNotLoadedAreSkippedNotCreated) {
  const std::string sid = "S-1-5-21-1-2-3-500";
  EXPECT_EQ(registry.SaveSettingString(Hive::Users, sid + "\\Software\\X", "v", "t"), StepOutcome::Absent);
  EXPECT_FALSE(store.KeyExists(Hive::Users, sid));
  // Once the account's own key exists its hive counts as loaded, and the same call now creates the
  // missing keys below it.
  ASSERT_TRUE(store.CreateKey(Hive::Users, sid).ok());
  EXPECT_EQ(registry.SaveSettingString(Hive::Users, sid + "\\Software\\X", "v", "t"), StepOutcome::Done);
}

TEST_F(RegistryAccessTest, ADeniedHiveRefusesOnlyTheChangesThatAreNeeded) {
  // The machine's hive as a standard user meets it: readable, every change refused.
  ASSERT_EQ(registry.SaveSettingLong(Hive::LocalMachine, "Policies", "DisableTaskMgr", 1), StepOutcome::Done);
  ASSERT_EQ(registry.SaveSettingString(Hive::LocalMachine, "Policies", "Shell", "Explorer.exe"), StepOutcome::Done);
  store.DenyChanges(Hive::LocalMachine);
  // A copy, not a reference, so that the comparison after the cases shows whether any of them
  // added an entry.
  const auto journal = store.Journal();
  // The calls run while this array is filled, from top to bottom, and the loop only compares their
  // results. Changes that are needed come back Refused; a save that matches what is stored gives
  // Unchanged and a delete with no target gives Absent, although the hive denies both kinds of
  // change. The text with a trailing space counts as another text.
  const struct {
    const char* what;
    StepOutcome outcome;
    StepOutcome expected;
  } cases[] = {
      {"a new value", registry.SaveSettingLong(Hive::LocalMachine, "Policies", "x", 1), StepOutcome::Refused},
      {"a new key", registry.SaveSettingString(Hive::LocalMachine, "New\\Key", "x", "y"), StepOutcome::Refused},
      {"another number", registry.SaveSettingLong(Hive::LocalMachine, "Policies", "DisableTaskMgr", 0),
       StepOutcome::Refused},
      {"another text", registry.SaveSettingString(Hive::LocalMachine, "Policies", "Shell", "Explorer.exe "),
       StepOutcome::Refused},
      {"a present value deleted", registry.DeleteValue(Hive::LocalMachine, "Policies", "DisableTaskMgr"),
       StepOutcome::Refused},
      {"a present key deleted", registry.DeleteKey(Hive::LocalMachine, "Policies"), StepOutcome::Refused},
      {"the same number", registry.SaveSettingLong(Hive::LocalMachine, "Policies", "DisableTaskMgr", 1),
       StepOutcome::Unchanged},
      {"the same text", registry.SaveSettingString(Hive::LocalMachine, "Policies", "Shell", "Explorer.exe"),
       StepOutcome::Unchanged},
      {"a missing value of a present key", registry.DeleteValue(Hive::LocalMachine, "Policies", "DisableCMD"),
       StepOutcome::Absent},
      {"a value of a missing key", registry.DeleteValue(Hive::LocalMachine, "Missing", "x"), StepOutcome::Absent},
      {"a missing key", registry.DeleteKey(Hive::LocalMachine, "Missing"), StepOutcome::Absent},
      {"a missing key under a present one", registry.DeleteKey(Hive::LocalMachine, "Policies\\Missing"),
       StepOutcome::Absent},
  };
  for (const auto& c : cases) EXPECT_EQ(c.outcome, c.expected) << c.what;
  EXPECT_EQ(store.Journal(), journal);
  EXPECT_EQ(registry.GetSettingLong(Hive::LocalMachine, "Policies", "DisableTaskMgr", 0), 1);
}

TEST_F(RegistryAccessTest, AnEqualValueIsNotWrittenAgainButADifferentTypeIs) {
  ASSERT_EQ(registry.SaveSettingLong(Hive::CurrentUser, "K", "v", 1), StepOutcome::Done);
  // Drops the entry of the first save, so that an empty journal below can only mean that the
  // second save wrote nothing.
  store.Journal().clear();
  EXPECT_EQ(registry.SaveSettingLong(Hive::CurrentUser, "K", "v", 1), StepOutcome::Unchanged);
  EXPECT_TRUE(store.Journal().empty());
  // The text "1" is not the number 1.
  EXPECT_EQ(registry.SaveSettingString(Hive::CurrentUser, "K", "v", "1"), StepOutcome::Done);
  EXPECT_EQ(Value(Hive::CurrentUser, "K", "v"), platform::StringValue("1"));
}

}  // namespace
}  // namespace repair
