// The policy tweaks on the fake registry: how stored numbers become box states, and
// what applying the boxes stores, with the machine's hive refusing or not.
#include "repair/engine/PolicyTweaks.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"

namespace repair {
namespace {

using platform::MemoryRegistry;
constexpr const char* kSystem = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr const char* kExplorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr const char* kAdvanced = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
constexpr const char* kCabinet = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\CabinetState";
constexpr const char* kRestrictions = "Software\\Policies\\Microsoft\\Internet Explorer\\Restrictions";

class PolicyTweaksTest : public ::testing::Test {
 protected:
  void Store(Hive hive, const char* path, const char* name, uint32_t number) {
    ASSERT_TRUE((*store.CreateKey(hive, path))->SetValue(name, platform::DwordValue(number)).ok());
  }
  /// The stored number, or -1 when the value is missing.
  int64_t Stored(Hive hive, const char* path, const char* name) {
    auto key = store.OpenKey(hive, path, platform::KeyAccess::Read);
    if (!key) return -1;
    auto value = (*key)->QueryValue(name);
    if (!value) return -1;
    return platform::DwordOf(*value).value_or(99);
  }
  std::vector<std::optional<BoxState>> Load() { return LoadTweakStates(registry); }
  static std::vector<BoxState> All(BoxState state) { return std::vector<BoxState>(kTweaks.size(), state); }

  MemoryRegistry store;
  cRegistry registry{store};
};

TEST_F(PolicyTweaksTest, FreshProfileLoadsEveryBoxClearedButTheExtensionsBox) {
  size_t seen = 0;
  const auto states =
      LoadTweakStates(registry, [&](size_t index, std::optional<BoxState>) { EXPECT_EQ(index, seen++); });
  EXPECT_EQ(seen, 36u);
  for (size_t i = 0; i < states.size(); ++i) {
    EXPECT_EQ(states[i], i == 16 ? BoxState::Ticked : BoxState::Cleared) << "box " << i;
  }
}

TEST_F(PolicyTweaksTest, StoredNumbersBecomeStatesTheMachinesReadingDeciding) {
  Store(Hive::CurrentUser, kSystem, "DisableTaskMgr", 1);          // box 0: only the user's
  Store(Hive::LocalMachine, kSystem, "DisableRegistryTools", 2);   // box 1: grayed
  Store(Hive::LocalMachine, kExplorer, "NoViewContextMenu", 1);    // boxes 5 and 25
  Store(Hive::LocalMachine, kExplorer, "NoFind", 7);               // box 3 refuses 7
  Store(Hive::CurrentUser, kAdvanced, "Hidden", 2);                // box 15
  Store(Hive::CurrentUser, kAdvanced, "HideFileExt", 1);           // box 16, inverted
  Store(Hive::CurrentUser, kRestrictions, "NoBrowserOptions", 1);  // boxes 28 to 30
  Store(Hive::CurrentUser, kCabinet, "FullPathAddress", 2);        // box 35 takes 2 as grayed
  const auto states = Load();
  EXPECT_EQ(states[0], BoxState::Cleared);
  EXPECT_EQ(states[1], BoxState::Grayed);
  EXPECT_EQ(states[3], std::nullopt);
  EXPECT_EQ(states[5], BoxState::Ticked);
  EXPECT_EQ(states[25], BoxState::Ticked);
  EXPECT_EQ(states[15], BoxState::Cleared);
  EXPECT_EQ(states[16], BoxState::Cleared);
  for (size_t box : {28, 29, 30}) EXPECT_EQ(states[box], BoxState::Ticked) << box;
  EXPECT_EQ(states[35], BoxState::Grayed);
}

TEST_F(PolicyTweaksTest, ApplyingStoresTicksDeletesClearsAndTheThreeNumbersOfTheirOwn) {
  Store(Hive::CurrentUser, kExplorer, "NoViewContextMenu", 1);
  Store(Hive::LocalMachine, kExplorer, "NoViewContextMenu", 1);
  std::vector<BoxState> states = All(BoxState::Cleared);
  states[0] = BoxState::Grayed;  // a grayed box counts as ticked
  states[5] = BoxState::Ticked;  // 25, cleared, decides the shared value
  states[14] = BoxState::Ticked;
  states[31] = BoxState::Ticked;
  states[15] = BoxState::Grayed;  // not fully ticked: 2
  states[16] = BoxState::Grayed;  // not cleared: 0
  states[35] = BoxState::Grayed;  // not fully ticked: 0
  int boxes = 0;
  const TweakReport report = ApplyTweaks(registry, states, [&] { ++boxes; });
  EXPECT_EQ(boxes, 36);
  EXPECT_EQ(report.refused + report.failed, 0);
  EXPECT_EQ(Stored(Hive::CurrentUser, kSystem, "DisableTaskMgr"), 1);
  EXPECT_EQ(Stored(Hive::LocalMachine, kSystem, "DisableTaskMgr"), 1);
  EXPECT_EQ(Stored(Hive::CurrentUser, kExplorer, "NoViewContextMenu"), -1);
  EXPECT_EQ(Stored(Hive::LocalMachine, kExplorer, "NoViewContextMenu"), -1);
  EXPECT_EQ(Stored(Hive::CurrentUser, kAdvanced, "ShowSuperHidden"), 1);
  EXPECT_EQ(Stored(Hive::LocalMachine, "SYSTEM\\CurrentControlSet\\Control\\FileSystem", "NameNumericTail"), 1);
  EXPECT_EQ(Stored(Hive::CurrentUser, kAdvanced, "Hidden"), 2);
  EXPECT_EQ(Stored(Hive::CurrentUser, kAdvanced, "HideFileExt"), 0);
  EXPECT_EQ(Stored(Hive::CurrentUser, kCabinet, "FullPathAddress"), 0);
  // Loading again shows what was applied.
  const auto loaded = Load();
  EXPECT_EQ(loaded[0], BoxState::Ticked);
  EXPECT_EQ(loaded[15], BoxState::Cleared);
  EXPECT_EQ(loaded[16], BoxState::Ticked);
}

TEST_F(PolicyTweaksTest, ClearingEveryBoxLeavesOnlyTheNumbersThatTurnSettingsOff) {
  const TweakReport report = ApplyTweaks(registry, All(BoxState::Cleared));
  EXPECT_EQ(report.refused + report.failed, 0);
  EXPECT_EQ(Stored(Hive::CurrentUser, kAdvanced, "Hidden"), 2);
  EXPECT_EQ(Stored(Hive::CurrentUser, kAdvanced, "HideFileExt"), 1);
  EXPECT_EQ(Stored(Hive::CurrentUser, kCabinet, "FullPathAddress"), 0);
  size_t values = 0;
  for (const auto& [where, value] : store.Snapshot()) values += where.back() != '\\';
  EXPECT_EQ(values, 3u);
}

TEST_F(PolicyTweaksTest, TheMachinesPartIsRefusedAndCountedWithoutAdministratorRights) {
  Store(Hive::LocalMachine, kSystem, "DisableTaskMgr", 1);
  store.DenyChanges(Hive::LocalMachine);
  std::vector<BoxState> states = All(BoxState::Cleared);
  states[2] = BoxState::Ticked;
  const TweakReport report = ApplyTweaks(registry, states);
  // Box 0's clearing deletes the one value the machine's System-policy key holds, and
  // box 2 writes into the machine's Explorer key: both refused. The other cleared boxes
  // of that key (1, 7–11), of the missing Explorer key and box 31's missing FileSystem
  // key have nothing to delete, so nothing to refuse.
  EXPECT_EQ(report.refused, 2);
  EXPECT_EQ(report.failed, 0);
  EXPECT_EQ(report.notDone, (std::vector<std::string>{std::string("HKLM\\") + kSystem + "\\DisableTaskMgr",
                                                      std::string("HKLM\\") + kExplorer + "\\NoFolderOptions"}));
  EXPECT_EQ(Stored(Hive::CurrentUser, kExplorer, "NoFolderOptions"), 1);
  EXPECT_EQ(Stored(Hive::LocalMachine, kSystem, "DisableTaskMgr"), 1);
  EXPECT_EQ(Load()[0], BoxState::Ticked);
}

TEST_F(PolicyTweaksTest, AStandardUserApplyingWhatIsInForceIsRefusedNothing) {
  // An administrator set box 0's policy for the machine; the boxes load as stored.
  Store(Hive::LocalMachine, kSystem, "DisableTaskMgr", 1);
  std::vector<BoxState> states;
  for (const auto& state : Load()) states.push_back(state.value_or(BoxState::Cleared));
  ASSERT_EQ(states[0], BoxState::Ticked);
  ASSERT_TRUE(ApplyTweaks(registry, states).notDone.empty());
  // A standard user presses "应用" on the same boxes: every machine value is as wanted.
  store.DenyChanges(Hive::LocalMachine);
  const TweakReport report = ApplyTweaks(registry, states);
  EXPECT_EQ(report.refused, 0);
  EXPECT_TRUE(report.notDone.empty());
}

TEST(TweakTable, ValueNamesAreTheTrimmedTags) {
  EXPECT_EQ(kTweaks[14].tag, "ShowSuperHidden ");
  EXPECT_EQ(TweakValueName(kTweaks[14]), "ShowSuperHidden");
  EXPECT_EQ(TweakValueName(kTweaks[15]), "Hidden");
  EXPECT_EQ(kTweaks[31].caption, "移除短文件名 \"~\"");
  EXPECT_EQ(TweakHives(kTweaks[0].group), (std::vector<Hive>{Hive::CurrentUser, Hive::LocalMachine}));
  EXPECT_EQ(TweakHives(kTweaks[31].group), (std::vector<Hive>{Hive::LocalMachine}));
}

TEST(TweakTable, OnlyBoxesFiveAndTwentyFiveAndTwentyEightToThirtyShareAValue) {
  std::vector<std::pair<size_t, size_t>> sharing;
  for (size_t a = 0; a < kTweaks.size(); ++a) {
    EXPECT_TRUE(SharesValue(a, a)) << a;
    for (size_t b = a + 1; b < kTweaks.size(); ++b) {
      if (SharesValue(a, b)) sharing.emplace_back(a, b);
      EXPECT_EQ(SharesValue(a, b), SharesValue(b, a)) << a << " " << b;
    }
  }
  EXPECT_EQ(sharing, (std::vector<std::pair<size_t, size_t>>{{5, 25}, {28, 29}, {28, 30}, {29, 30}}));
}

}  // namespace
}  // namespace repair
