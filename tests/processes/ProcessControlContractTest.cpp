// Ending a process only while it runs the file named, on the fake and on this
// machine's processes (Linux natively, Windows under Wine).
#include "processes/engine/ProcessControl.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../platform/ProcessTarget.h"

namespace processes::testing {
namespace {

using platform::contract::ProcessTarget;
using platform::contract::ProcessTargetFactory;

// Checks ending processes by id and by file against each target the factories make, so that all of
// them answer to the same rules. SetUp builds a target for the test; it starts waiting programs,
// gives paths for files and hands out the platform that ProcessControl works on. Runs() counts a
// process as running when it can be opened for a query, so the check goes through the same
// interface on each target.
class ProcessControlContractTest : public ::testing::TestWithParam<ProcessTargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }
  platform::Processes& processes() { return target_->platform().processes(); }
  bool Runs(uint32_t id) { return processes().OpenProcess(id, platform::ProcessAccess::Query).ok(); }

  std::unique_ptr<ProcessTarget> target_;
};

TEST_P(ProcessControlContractTest, AProgramIsEndedOnlyWhileItRunsTheFileNamed) {
  const uint32_t id = target_->StartWaiting("kx-control.exe");
  ASSERT_NE(id, 0u);
  const std::vector<uint8_t> other{'M', 'Z', 'o', 't', 'h', 'e', 'r'};
  // kx-other.exe has to exist, so that the first case meets a different file; the second case
  // covers a name with no file behind it.
  ASSERT_TRUE(target_->platform().files().WriteAllAtomic(target_->At("kx-other.exe"), other).ok());
  ProcessControl control(target_->platform());
  const uint32_t self = processes().CurrentProcessId();
  const struct {
    const char* what;
    uint32_t id;
    std::optional<std::string> path;
    EndOutcome outcome;
  } cases[] = {
      {"another file", id, target_->At("kx-other.exe"), EndOutcome::OtherProgram},
      {"a name where nothing is", id, target_->At("kx-none.exe"), EndOutcome::OtherProgram},
      {"ourselves", self, std::nullopt, EndOutcome::Untouchable},
      {"pid 0", 0, std::nullopt, EndOutcome::Untouchable},
      {"its own file", id, target_->At("kx-control.exe"), EndOutcome::Ended},
  };
  // The rows share one program, so the row that ends it stands last. After each earlier row it
  // must still run, also when that row named ourselves or pid 0.
  for (const auto& c : cases) {
    const auto path = c.path ? std::optional<std::string_view>(*c.path) : std::nullopt;
    EXPECT_EQ(control.EndRunning(c.id, path), c.outcome) << c.what;
    if (c.outcome != EndOutcome::Ended) {
      EXPECT_TRUE(Runs(id)) << c.what;
    }
  }
  // Ended means gone: nothing of it runs once EndRunning has said so.
  EXPECT_FALSE(Runs(id));
  EXPECT_TRUE(target_->WaitEnded(id, 10000));
  EXPECT_EQ(control.EndRunning(id, target_->At("kx-control.exe")), EndOutcome::Gone);
  EXPECT_TRUE(Runs(self));
}

TEST_P(ProcessControlContractTest, EveryProgramOfAFileIsEndedByItsPathOrByTheFileItRuns) {
  const uint32_t first = target_->StartWaiting("kx-sweep-one.exe");
  const uint32_t second = target_->StartWaiting("kx-sweep-two.exe");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  auto opened = processes().OpenProcess(second, platform::ProcessAccess::Query);
  ASSERT_TRUE(opened.ok());
  // The identity is read while the program still runs and is what the second sweep goes by, with
  // no path given.
  auto image = (*opened)->ImageIdentity();
  ASSERT_TRUE(image.ok()) << image.error().text;
  ProcessControl control(target_->platform());

  const SweepOutcome byPath = control.EndAllRunning(target_->At("kx-sweep-one.exe"));
  EXPECT_EQ(byPath.ended, 1u);
  EXPECT_EQ(byPath.notEnded, 0u);
  EXPECT_TRUE(target_->WaitEnded(first, 10000));
  EXPECT_TRUE(Runs(second));

  const SweepOutcome byImage = control.EndAllRunning(*image);
  EXPECT_EQ(byImage.ended, 1u);
  EXPECT_TRUE(target_->WaitEnded(second, 10000));
  EXPECT_TRUE(Runs(processes().CurrentProcessId()));
}

// gtest makes the target's name part of the test's name, so names have to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(All, ProcessControlContractTest, ::testing::ValuesIn(platform::contract::AllProcessTargets()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace processes::testing
