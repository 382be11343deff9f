// The contract of platform::System, run against every implementation of this build.
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "ContractTarget.h"
#include "platform/System.h"

namespace platform::contract {
namespace {

class SystemContract : public ::testing::TestWithParam<TargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }
  System& system() { return target_->platform().system(); }
  Files& files() { return target_->platform().files(); }
  std::unique_ptr<Target> target_;
};

TEST_P(SystemContract, TodayIsTheDateOfNowWithoutTimeOfDay) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const base::DateTime before = system().Now();
    const double today = Today(system());
    const base::DateTime after = system().Now();
    // Midnight passed between the calls: ask again.
    if (before.day != after.day) continue;
    EXPECT_EQ(today, std::floor(today));
    EXPECT_EQ(today, base::ToOleDate(base::DateTime{before.year, before.month, before.day}));
    EXPECT_GE(before.year, 2020);
    return;
  }
  FAIL() << "the date kept changing";
}

TEST_P(SystemContract, SetApplicationFolderDropsTrailingSeparators) {
  const std::string root = target_->Root();
  const std::string sep(1, files().Separator());
  system().SetApplicationFolder(root + sep);
  EXPECT_EQ(system().ApplicationFolder(), root);
  system().SetApplicationFolder(root + sep + sep);
  EXPECT_EQ(system().ApplicationFolder(), root);
  EXPECT_TRUE(files().IsDirectory(system().ApplicationFolder()));
}

INSTANTIATE_TEST_SUITE_P(Platforms, SystemContract, ::testing::ValuesIn(AllTargets()),
                         [](const auto& param) { return param.param.name; });

TEST(NativeSystem, ApplicationFolderDefaultsToTheTestProgramsFolder) {
  auto native = CreateNativePlatform();
  const std::string folder = native->system().ApplicationFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), native->files().Separator());
  const std::string program = JoinPath(native->files(), folder, KESTRIX_TEST_EXE_NAME);
  EXPECT_TRUE(native->files().Exists(program)) << program;
  EXPECT_FALSE(native->files().IsDirectory(program)) << program;
#ifndef _WIN32
  char* real = ::realpath(KESTRIX_TEST_BINARY_DIR, nullptr);
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(folder, real);
  std::free(real);
#endif
}

}  // namespace
}  // namespace platform::contract
