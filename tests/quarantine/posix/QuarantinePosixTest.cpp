// The quarantine store on real Linux files and processes: a running program is ended
// before its file is taken, read-only and hidden files are taken, and the store's
// folders are created when missing.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "quarantine/engine/ActivityLog.h"
#include "quarantine/engine/QuarantineStore.h"
#include "support/TempFolder.h"

namespace quarantine {
namespace {

class QuarantinePosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = platform::CreateNativePlatform();
    platform_->system().SetApplicationFolder(folder_ / "app");
    std::filesystem::create_directories(folder_ / "app");
    std::filesystem::create_directories(folder_ / "files");
  }
  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }
  // Starts a copy of sleep(1) from `path` and waits until it runs from there.
  pid_t StartFrom(const std::string& path) {
    std::filesystem::copy_file("/bin/sleep", path);
    child_ = ::fork();
    if (child_ == 0) {
      ::execl(path.c_str(), "sleeper", "600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 2000; ++i) {
      auto exe = platform_->processes().MainExecutablePath(static_cast<uint32_t>(child_));
      if (exe && *exe == path) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return child_;
  }
  // True when the child ended (by a signal) within a few seconds; collects it.
  bool ChildWasKilled() {
    for (int i = 0; i < 5000; ++i) {
      int status = 0;
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        return WIFSIGNALED(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  testing_support::TempFolder folder_;
  std::unique_ptr<platform::Platform> platform_;
  pid_t child_ = -1;
};

TEST_F(QuarantinePosixTest, ARunningProgramIsEndedBeforeItsFileIsTaken) {
  const std::string path = folder_ / "files/kx-threat.exe";
  StartFrom(path);
  QuarantineStore store(*platform_);
  const QuarantineOutcome outcome = store.QuarantineFile(path);
  ASSERT_TRUE(outcome.Quarantined());
  EXPECT_EQ(outcome.itemName, "kx-threat.exe.exe.zeq");
  EXPECT_TRUE(ChildWasKilled());
  EXPECT_FALSE(folder_.Exists("files/kx-threat.exe"));
  // The container holds the program's bytes.
  ASSERT_TRUE(store.Restore(outcome.itemName).Restored());
  auto original = platform_->files().ReadAll("/bin/sleep");
  ASSERT_TRUE(original.ok());
  EXPECT_EQ(folder_.Read("app/Quarantine/kx-threat.exe.exe"), *original);
}

TEST_F(QuarantinePosixTest, ReadOnlyAndHiddenFilesAreTakenAndListed) {
  folder_.Write("files/locked.com", std::string("read-only content"));
  ASSERT_EQ(::chmod((folder_ / "files/locked.com").c_str(), 0444), 0);
  folder_.Write("files/.hidden.exe", std::string("hidden content"));
  QuarantineStore store(*platform_);
  EXPECT_TRUE(store.QuarantineFile(folder_ / "files/locked.com").Quarantined());
  EXPECT_TRUE(store.QuarantineFile(folder_ / "files/.hidden.exe").Quarantined());
  EXPECT_FALSE(folder_.Exists("files/locked.com"));
  EXPECT_FALSE(folder_.Exists("files/.hidden.exe"));
  EXPECT_EQ(store.ListItems(), (std::vector<std::string>{".hidden.exe.exe.zeq", "locked.com.com.zeq"}));
  EXPECT_EQ(store.DeleteItem(".hidden.exe.exe.zeq").status, DeleteStatus::Deleted);
  EXPECT_TRUE(folder_.Exists("app/Log/ZEQ_log.txt"));
  EXPECT_EQ(store.DeleteAll().survivors, 0u);
  EXPECT_TRUE(store.ListItems().empty());
}

}  // namespace
}  // namespace quarantine
