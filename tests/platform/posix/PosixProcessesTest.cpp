// What the /proc processes add to the contract: a suspend stops the whole process and
// a resume lets it go on (Linux keeps no counts); modules are the mapped files.
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Platform.h"

namespace platform::posix {
namespace {

char StateOf(pid_t id) {
  std::ifstream in("/proc/" + std::to_string(id) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

bool WaitForState(pid_t id, bool stopped) {
  for (int i = 0; i < 2000; ++i) {
    if ((StateOf(id) == 'T') == stopped) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST(PosixProcessesTest, SuspendStopsTheProcessAndResumeContinuesIt) {
  auto platform = CreateNativePlatform();
  Processes& processes = platform->processes();
  EXPECT_FALSE(processes.KeepsSuspendCounts());
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  // Until exec is done and sleep has loaded its libraries, the child is something else.
  for (int i = 0; i < 5000; ++i) {
    auto exe = processes.MainExecutablePath(static_cast<uint32_t>(child));
    if (exe && exe->ends_with("/sleep") && StateOf(child) == 'S') break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto threads = processes.ThreadsOf(static_cast<uint32_t>(child));
  ASSERT_TRUE(threads.ok());
  ASSERT_FALSE(threads->empty());
  EXPECT_TRUE(processes.SuspendThread(threads->front().id).ok());
  EXPECT_TRUE(WaitForState(child, true));
  EXPECT_TRUE(processes.ResumeThread(threads->front().id).ok());
  EXPECT_TRUE(WaitForState(child, false));

  // Modules: the executable first, then mapped files such as the C library.
  auto opened = processes.OpenProcess(static_cast<uint32_t>(child), ProcessAccess::Query | ProcessAccess::ReadModules);
  ASSERT_TRUE(opened.ok());
  auto modules = (*opened)->ModulePaths();
  ASSERT_TRUE(modules.ok());
  ASSERT_GE(modules->size(), 2u);
  EXPECT_EQ(modules->front(), *(*opened)->MainImagePath());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace platform::posix
