// The process contract, run against the fake and the native implementation: the walk
// shows a started program with its facts, its executable's path is known, and
// Terminate ends it.
#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "ContractTarget.h"
#include "ProcessTarget.h"
#include "base/Text.h"

namespace platform::contract {
namespace {

class ProcessesContractTest : public ::testing::TestWithParam<ProcessTargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }
  Processes& processes() { return target_->platform().processes(); }

  std::optional<ProcessEntry> Find(uint32_t id) {
    auto snapshot = processes().Snapshot();
    EXPECT_TRUE(snapshot.ok());
    if (!snapshot) return std::nullopt;
    for (const ProcessEntry& entry : *snapshot) {
      if (entry.id == id) return entry;
    }
    return std::nullopt;
  }
  std::string Comparable(std::string path) {
    return target_->CaseInsensitivePaths() ? base::text::AsciiUpper(path) : path;
  }

  std::unique_ptr<ProcessTarget> target_;
};

TEST_P(ProcessesContractTest, TheWalkShowsAStartedProgramWithItsFacts) {
  const uint32_t id = target_->StartWaiting("kx-waiter.exe");
  ASSERT_NE(id, 0u);
  const auto entry = Find(id);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->exeName, "kx-waiter.exe");
  EXPECT_EQ(entry->parentId, processes().CurrentProcessId());
  EXPECT_GE(entry->threadCount, 1u);
  EXPECT_GT(entry->basePriority, 0);
}

TEST_P(ProcessesContractTest, TheWalkListsEveryIdOnce) {
  const uint32_t first = target_->StartWaiting("kx-one.exe");
  const uint32_t second = target_->StartWaiting("kx-two.exe");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  auto snapshot = processes().Snapshot();
  ASSERT_TRUE(snapshot.ok());
  std::vector<uint32_t> ids;
  for (const ProcessEntry& entry : *snapshot) ids.push_back(entry.id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), first));
  EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), second));
  EXPECT_TRUE(std::binary_search(ids.begin(), ids.end(), processes().CurrentProcessId()));
}

TEST_P(ProcessesContractTest, MainExecutablePathIsTheFileTheProgramRunsFrom) {
  const uint32_t id = target_->StartWaiting("kx-path.exe");
  ASSERT_NE(id, 0u);
  auto path = processes().MainExecutablePath(id);
  ASSERT_TRUE(path.ok()) << path.error().text;
  EXPECT_EQ(Comparable(*path), Comparable(target_->At("kx-path.exe")));
}

TEST_P(ProcessesContractTest, TerminateEndsTheProgramAndItLeavesTheWalk) {
  const uint32_t id = target_->StartWaiting("kx-victim.exe");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(processes().Terminate(id, 0).ok());
  EXPECT_TRUE(target_->WaitEnded(id, 10000));
  EXPECT_FALSE(Find(id).has_value());
  // Its executable is free again: the file can be deleted.
  EXPECT_EQ(ErrorOf(target_->platform().files().Delete(target_->At("kx-victim.exe"))), 0);
}

TEST_P(ProcessesContractTest, AProcessThatIsGoneIsFileNotFound) {
  const uint32_t id = target_->StartWaiting("kx-gone.exe");
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(processes().Terminate(id, 0).ok());
  ASSERT_TRUE(target_->WaitEnded(id, 10000));
  EXPECT_EQ(ErrorOf(processes().Terminate(id, 0)), base::errc::FileNotFound);
  EXPECT_EQ(ErrorOf(processes().MainExecutablePath(id)), base::errc::FileNotFound);
  // Id 0 never names a process that can be ended (on Linux it would be our own group).
  EXPECT_EQ(ErrorOf(processes().Terminate(0, 0)), base::errc::FileNotFound);
}

INSTANTIATE_TEST_SUITE_P(All, ProcessesContractTest, ::testing::ValuesIn(AllProcessTargets()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace platform::contract
