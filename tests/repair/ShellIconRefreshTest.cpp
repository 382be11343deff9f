// RefreshShellIcons: the icon size goes one down and back with a broadcast after each
// write, inside the desktop lock; nothing at all when there is no whole number.
#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"
#include "repair/engine/ModRegistry.h"

namespace repair {
namespace {

// Checks how the shell icon refresh drives the registry and the desktop, using a fake platform
// whose registry journal also records locks and broadcasts. Seed stores a starting size and
// empties the journal, so a test then sees just what the refresh did. Order is read from the
// journal, the end value from a snapshot, and the value in between by a desktop that looks at each
// broadcast. The remaining cases expect an untouched journal together with the result that names
// the reason.
constexpr const char* kMetrics = "Control Panel\\Desktop\\WindowMetrics";
const std::string kIconSize = "HKCU\\Control Panel\\Desktop\\WindowMetrics\\Shell Icon Size";

class ShellIconRefreshTest : public ::testing::Test {
 protected:
  void Seed(const platform::RegistryValue& value) {
    auto key = platform.registry().CreateKey(platform::Hive::CurrentUser, kMetrics);
    ASSERT_TRUE(key.ok());
    ASSERT_TRUE((*key)->SetValue("Shell Icon Size", value).ok());
    // Seeding is itself a registry write, so the journal is emptied last; otherwise its entries
    // would stand before those of the refresh.
    platform.fakeRegistry().Journal().clear();
  }
  std::vector<std::string>& Journal() { return platform.fakeRegistry().Journal(); }
  platform::fake::FakePlatform platform;
};

TEST_F(ShellIconRefreshTest, WritesOneLessThenTheSizeAgainWithABroadcastAfterEach) {
  Seed(platform::StringValue("32"));
  EXPECT_EQ(RefreshShellIconsLocked(platform), IconRefresh::Refreshed);
  // A "set" entry carries the value's name but not its data, so the two writes look alike here.
  // This proves the order alone; the snapshot below proves that 32 is back at the end.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"lock desktop", "set " + kIconSize, "broadcast 42 10000",
                                                 "set " + kIconSize, "broadcast 42 10000", "unlock desktop"}));
  EXPECT_EQ(platform.fakeRegistry().Snapshot().at(kIconSize), platform::StringValue("32"));
}

TEST_F(ShellIconRefreshTest, TheIntermediateValueIsTheNumberLessOneWithItsNul) {
  Seed(platform::StringValue("32"));
  // A desktop that reads the value at each broadcast, as the shell does.
  struct Reader final : platform::Desktop {
    platform::Registry* registry = nullptr;
    std::vector<std::string> seen;
    void BroadcastSettingChange(uint32_t, uint32_t) override {
      // The key is opened anew at each broadcast, so what is recorded is the value stored at that
      // moment. It must exist already, as the result is used without a check.
      auto key = registry->OpenKey(platform::Hive::CurrentUser, kMetrics, platform::KeyAccess::Read);
      auto value = (*key)->QueryValue("Shell Icon Size");
      seen.push_back(std::string(value->data.begin(), value->data.end()));
    }
    std::unique_ptr<platform::DrawingLock> LockDesktopDrawing() override { return nullptr; }
  } reader;
  // Must be set before the refresh runs, because the first broadcast already goes through this
  // pointer.
  reader.registry = &platform.registry();
  EXPECT_EQ(RefreshShellIcons(platform.registry(), reader), IconRefresh::Refreshed);
  // Each text is six bytes: two per character and two for the closing NUL. The length is given
  // because the constructor would otherwise stop at the first zero byte, and the literals are
  // split because "\01" would be read as one octal escape.
  EXPECT_EQ(reader.seen, (std::vector<std::string>{std::string("3\0"
                                                               "1\0\0\0",
                                                               6),
                                                   std::string("3\0"
                                                               "2\0\0\0",
                                                               6)}));
}

TEST_F(ShellIconRefreshTest, NothingIsWrittenOrBroadcastWithoutAWholeNumber) {
  struct Case {
    const char* name;
    std::optional<platform::RegistryValue> value;
    IconRefresh expected;
  };
  // The stored type counts before the number does: 32 as a dword is NoValue, just like an empty
  // string. NotANumber is for text that is there but not whole, so 31.5 is neither rounded nor cut
  // to 31.
  const Case cases[] = {
      {"missing", std::nullopt, IconRefresh::NoValue},
      {"empty", platform::StringValue(""), IconRefresh::NoValue},
      {"a number stored as a dword", platform::DwordValue(32), IconRefresh::NoValue},
      {"words", platform::StringValue("large"), IconRefresh::NotANumber},
      {"a fraction", platform::StringValue("31.5"), IconRefresh::NotANumber},
  };
  for (const Case& c : cases) {
    // A new machine for each case, so that no value from the case before is left when "missing" or
    // another case runs.
    platform::fake::FakePlatform fresh;
    auto key = fresh.registry().CreateKey(platform::Hive::CurrentUser, kMetrics);
    if (c.value) {
      ASSERT_TRUE((*key)->SetValue("Shell Icon Size", *c.value).ok());
    }
    fresh.fakeRegistry().Journal().clear();
    EXPECT_EQ(RefreshShellIcons(fresh.registry(), fresh.desktop()), c.expected) << c.name;
    EXPECT_TRUE(fresh.fakeRegistry().Journal().empty()) << c.name;
  }
  // Here even the key is absent, unlike the "missing" case above, where the key exists without the
  // value.
  platform::fake::FakePlatform noKey;
  EXPECT_EQ(RefreshShellIcons(noKey.registry(), noKey.desktop()), IconRefresh::NoKey);
  EXPECT_TRUE(noKey.fakeRegistry().Journal().empty());
}

TEST_F(ShellIconRefreshTest, AMetricsKeyThatCannotBeWrittenIsLeftAlone) {
  Seed(platform::StringValue("32"));
  // Denied only after seeding, since Seed has to write to the same hive.
  platform.fakeRegistry().DenyChanges(platform::Hive::CurrentUser);
  EXPECT_EQ(RefreshShellIcons(platform.registry(), platform.desktop()), IconRefresh::NoKey);
  EXPECT_TRUE(Journal().empty());
}

}  // namespace
}  // namespace repair
