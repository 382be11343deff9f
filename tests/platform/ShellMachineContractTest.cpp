// The contracts of platform::Shell and platform::Machine, run against every
// implementation of this build, and the services of a platform that offers neither.
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ContractTarget.h"
#include "base/Text.h"
#include "platform/Machine.h"
#include "platform/Shell.h"
#include "platform/fake/FakePlatform.h"

namespace platform::contract {
namespace {

class ShellMachineContract : public ::testing::TestWithParam<TargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }
  Shell& shell() { return target_->platform().shell(); }
  Machine& machine() { return target_->platform().machine(); }
  Files& files() { return target_->platform().files(); }
  fake::FakePlatform* fake() { return dynamic_cast<fake::FakePlatform*>(&target_->platform()); }

  void SetVariable(const std::string& name, const std::optional<std::string>& value) {
    target_->SetVariable(name, value);
  }
  std::pair<std::string, std::string> HarmlessProgram() { return target_->HarmlessProgram(); }

  std::unique_ptr<Target> target_;
};

TEST_P(ShellMachineContract, StartProgramTakesOnlyFullPaths) {
  for (const char* name : {"", "cmd.exe", "true", "tools\\tool.exe", "tools/tool.exe"}) {
    auto started = shell().StartProgram(name, "");
    EXPECT_EQ(ErrorOf(started), 52) << name;
  }
}

TEST_P(ShellMachineContract, StartProgramOfAMissingFileIsFileNotFound) {
  const std::string missing = JoinPath(files(), target_->Root(), "missing-tool.exe");
  EXPECT_EQ(ErrorOf(shell().StartProgram(missing, "")), 53);
}

TEST_P(ShellMachineContract, StartProgramOfAFolderFails) {
  EXPECT_NE(ErrorOf(shell().StartProgram(target_->Root(), "")), 0);
}

TEST_P(ShellMachineContract, StartProgramStartsAnExistingProgram) {
  auto [program, arguments] = HarmlessProgram();
  auto started = shell().StartProgram(program, arguments);
  EXPECT_TRUE(started.ok()) << program << ": " << (started.ok() ? "" : started.error().text);
  if (fake::FakePlatform* f = fake()) {
    ASSERT_EQ(f->fakeShell().starts.size(), 1u);
    EXPECT_EQ(f->fakeShell().starts[0].program, program);
    EXPECT_EQ(f->fakeShell().starts[0].arguments, arguments);
  }
}

TEST_P(ShellMachineContract, SystemFoldersExistAndEndWithoutSeparator) {
  if (fake::FakePlatform* f = fake()) {
    ASSERT_TRUE(f->fakeFiles().AddFolder(shell().SystemFolder()).ok());
  }
  for (const std::string& folder : {shell().SystemFolder(), shell().WindowsFolder()}) {
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(files().IsDirectory(folder)) << folder;
    EXPECT_NE(folder.back(), files().Separator()) << folder;
  }
}

TEST_P(ShellMachineContract, BeepReturns) { shell().Beep(1500, 20); }

TEST_P(ShellMachineContract, ComputerNameIsKnown) { EXPECT_FALSE(machine().ComputerName().empty()); }

TEST_P(ShellMachineContract, EnvironmentVariablesAreFoundWithoutCase) {
  const std::string name = "KX_CONTRACT_VARIABLE";
  SetVariable(name, "值 value");
  EXPECT_EQ(machine().EnvironmentVariable(name), std::optional<std::string>("值 value"));
  EXPECT_EQ(machine().EnvironmentVariable("kx_contract_variable"), std::optional<std::string>("值 value"));
  SetVariable(name, std::nullopt);
  EXPECT_EQ(machine().EnvironmentVariable(name), std::nullopt);
  EXPECT_EQ(machine().EnvironmentVariable(""), std::nullopt);
}

TEST_P(ShellMachineContract, TwelveDistinctMonthNames) {
  std::set<std::string> names;
  for (int month = 1; month <= 12; ++month) {
    const std::string name = machine().MonthName(month);
    EXPECT_FALSE(name.empty()) << month;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 12u);
  EXPECT_EQ(machine().MonthName(0), "");
  EXPECT_EQ(machine().MonthName(13), "");
}

TEST_P(ShellMachineContract, ASecondClaimSeesTheFirst) {
  // A name of this run alone: other test programs may claim at the same time.
  const std::string name = "Kestrix.Contract." + GetParam().name + "." +
                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  {
    auto first = machine().ClaimInstance(name);
    EXPECT_FALSE(first->AnotherWasFirst());
    auto second = machine().ClaimInstance(name);
    EXPECT_TRUE(second->AnotherWasFirst());
    auto other = machine().ClaimInstance(name + ".other");
    EXPECT_FALSE(other->AnotherWasFirst());
  }
  auto again = machine().ClaimInstance(name);
  EXPECT_FALSE(again->AnotherWasFirst());
}

INSTANTIATE_TEST_SUITE_P(Platforms, ShellMachineContract, ::testing::ValuesIn(AllTargets()),
                         [](const auto& param) { return param.param.name; });

// A platform that overrides neither service gets the unavailable ones.
class BarePlatform final : public Platform {
 public:
  Files& files() override { return fake_.files(); }
  System& system() override { return fake_.system(); }
  Processes& processes() override { return fake_.processes(); }

 private:
  fake::FakePlatform fake_;
};

TEST(UnavailableServices, StartNothingKnowNothingAndClaimFirst) {
  BarePlatform bare;
  EXPECT_EQ(ErrorOf(bare.shell().StartProgram("C:\\Windows\\system32\\cmd.exe", "")), 75);
  EXPECT_EQ(ErrorOf(bare.shell().OpenWithShell("https://www.kestrix.example/", "C:\\")), 75);
  EXPECT_EQ(bare.shell().SystemFolder(), "");
  EXPECT_EQ(bare.machine().ComputerName(), "");
  EXPECT_EQ(bare.machine().EnvironmentVariable("username"), std::nullopt);
  EXPECT_EQ(bare.machine().MonthName(3), "March");
  EXPECT_FALSE(bare.machine().ClaimInstance("x")->AnotherWasFirst());
  EXPECT_FALSE(bare.machine().ClaimInstance("x")->AnotherWasFirst());
}

TEST(FakeMachine, AClaimHeldElsewhereIsSeenUntilReleased) {
  fake::FakePlatform platform;
  platform.fakeMachine().HoldElsewhere("Kestrix.SingleInstance");
  EXPECT_TRUE(platform.machine().ClaimInstance("Kestrix.SingleInstance")->AnotherWasFirst());
  platform.fakeMachine().HoldElsewhere("Kestrix.SingleInstance", false);
  EXPECT_FALSE(platform.machine().ClaimInstance("Kestrix.SingleInstance")->AnotherWasFirst());
}

TEST(FakeShell, OpeningFailsAsScripted) {
  fake::FakePlatform platform;
  platform.fakeShell().FailOpening(53);
  EXPECT_EQ(ErrorOf(platform.shell().OpenWithShell("https://www.kestrix.example/", "C:\\")), 53);
  platform.fakeShell().FailOpening(0);
  EXPECT_TRUE(platform.shell().OpenWithShell("https://www.kestrix.example/", "C:\\").ok());
  ASSERT_EQ(platform.fakeShell().opened.size(), 1u);
  EXPECT_EQ(platform.fakeShell().opened[0].workingFolder, "C:\\");
}

}  // namespace
}  // namespace platform::contract
