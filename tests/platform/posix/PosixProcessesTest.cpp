// What the /proc processes add to the contract: a suspend stops the whole process and
// a resume lets it go on (Linux keeps no counts); modules are the mapped files; the
// watch's walk, which reads again only what may have changed, still sees a program
// that runs another one under its id, and no longer lists one that has ended.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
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

std::optional<std::string> WatchedName(Processes& processes, pid_t id) {
  auto snapshot = processes.WatchSnapshot();
  if (!snapshot) return std::nullopt;
  for (const ProcessEntry& entry : *snapshot) {
    if (entry.id == static_cast<uint32_t>(id)) return entry.exeName;
  }
  return std::nullopt;
}

/// A copy of sleep(1) called `name` in a folder of the test's own.
class SleepCopy {
 public:
  explicit SleepCopy(const std::string& name) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-watch-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    path_ = folder_ + "/" + name;
    std::error_code error;
    std::filesystem::copy_file(::access("/bin/sleep", X_OK) == 0 ? "/bin/sleep" : "/usr/bin/sleep", path_, error);
  }
  ~SleepCopy() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

TEST(PosixProcessesTest, TheWatchWalkSeesAProgramThatRunsAnotherUnderItsId) {
  auto platform = CreateNativePlatform();
  Processes& processes = platform->processes();
  const SleepCopy after("kx-after-exec");
  const std::string ownName = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  // A young process runs another program at once; an older one only after the watch
  // has known it for a while.
  struct Case {
    int delayMs;
    pid_t child = 0;
    bool seenBefore = false;
  };
  Case cases[] = {{300}, {5500}};
  for (Case& c : cases) {
    c.child = ::fork();
    if (c.child == 0) {
      ::usleep(static_cast<useconds_t>(c.delayMs) * 1000);
      ::execl(after.Path().c_str(), "kx-after-exec", "30", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(c.child, 0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool allSeen = false;
  while (!allSeen && std::chrono::steady_clock::now() < deadline) {
    allSeen = true;
    for (Case& c : cases) {
      const auto name = WatchedName(processes, c.child);
      if (name == ownName) c.seenBefore = true;
      allSeen = allSeen && name == "kx-after-exec";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (const Case& c : cases) {
    EXPECT_TRUE(c.seenBefore) << "delay " << c.delayMs;
    EXPECT_EQ(WatchedName(processes, c.child), "kx-after-exec") << "delay " << c.delayMs;
    ::kill(c.child, SIGKILL);
    ::waitpid(c.child, nullptr, 0);
  }
}

TEST(PosixProcessesTest, TheWatchWalkDropsAProgramThatHasEndedBeforeItIsCollected) {
  auto platform = CreateNativePlatform();
  Processes& processes = platform->processes();
  const SleepCopy program("kx-soon-ended");
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(program.Path().c_str(), "kx-soon-ended", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  for (int i = 0; i < 500 && WatchedName(processes, child) != "kx-soon-ended"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(WatchedName(processes, child), "kx-soon-ended");
  // Killed but not collected: a zombie, which no longer runs.
  ::kill(child, SIGKILL);
  for (int i = 0; i < 500 && StateOf(child) != 'Z'; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_EQ(StateOf(child), 'Z');
  EXPECT_EQ(WatchedName(processes, child), std::nullopt);
  ::waitpid(child, nullptr, 0);
  EXPECT_EQ(WatchedName(processes, child), std::nullopt);
}

std::optional<ProcessEntry> WatchedEntry(Processes& processes, pid_t id) {
  auto snapshot = processes.WatchSnapshot();
  if (!snapshot) return std::nullopt;
  for (const ProcessEntry& entry : *snapshot) {
    if (entry.id == static_cast<uint32_t>(id)) return entry;
  }
  return std::nullopt;
}

pid_t StartProgram(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(path.c_str(), path.c_str(), "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

/// Polls the watch's walk for up to three seconds until `holds` is true of the entry.
bool WatchShows(Processes& processes, pid_t id, const std::function<bool(const ProcessEntry&)>& holds) {
  for (int i = 0; i < 30; ++i) {
    if (const auto entry = WatchedEntry(processes, id); entry && holds(*entry)) return true;
    ::usleep(100000);
  }
  return false;
}

// Runs in a pid namespace of its own, as its first process, where the next id can be
// chosen. Two programs are known for longer than a young one is; then each id is taken
// over: by another program (a new name), and by the same program started by another
// parent (nothing to see but the parent), even with the count of tasks and the last
// id given as they were. Exit 0 when the walk shows both new programs, 1 to 4 when
// not, 77 when an id could not be steered.
int TakeOverIdsInsideANamespace(const std::string& holder, const std::string& taker) {
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
  if (::mount("proc", "/proc", "proc", 0, nullptr) != 0) return 77;
  auto platform = CreateNativePlatform();
  Processes& processes = platform->processes();
  const std::string holderName = std::filesystem::path(holder).filename().string();
  const std::string takerName = std::filesystem::path(taker).filename().string();
  const pid_t first = StartProgram(holder);
  const pid_t second = StartProgram(holder);
  // Another parent, ready to start the same program on a word from us.
  int go[2];
  int back[2];
  if (::pipe(go) != 0 || ::pipe(back) != 0) return 3;
  const pid_t parent = ::fork();
  if (parent == 0) {
    char word = 0;
    if (::read(go[0], &word, 1) != 1) ::_exit(1);
    const pid_t child = StartProgram(holder);
    (void)::write(back[1], &child, sizeof child);
    ::waitpid(child, nullptr, 0);
    ::_exit(0);
  }
  const auto known = std::chrono::steady_clock::now() + std::chrono::milliseconds(5600);
  while (std::chrono::steady_clock::now() < known) {
    (void)processes.WatchSnapshot();
    ::usleep(50000);
  }
  if (WatchedName(processes, first) != holderName || WatchedName(processes, second) != holderName) return 1;

  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  std::ofstream("/proc/sys/kernel/ns_last_pid") << (first - 1);
  const pid_t newName = StartProgram(taker);
  if (newName != first) return 77;
  const bool nameSeen = WatchShows(processes, newName, [&](const ProcessEntry& e) { return e.exeName == takerName; });

  ::kill(second, SIGKILL);
  ::waitpid(second, nullptr, 0);
  std::ofstream("/proc/sys/kernel/ns_last_pid") << (second - 1);
  pid_t newParent = 0;
  if (::write(go[1], "x", 1) != 1 || ::read(back[0], &newParent, sizeof newParent) != sizeof newParent) return 3;
  if (newParent != second) return 77;
  const bool parentSeen = WatchShows(processes, newParent, [&](const ProcessEntry& e) {
    return e.exeName == holderName && e.parentId == static_cast<uint32_t>(parent);
  });
  for (pid_t child : {newName, newParent}) ::kill(child, SIGKILL);
  ::waitpid(newName, nullptr, 0);
  ::waitpid(parent, nullptr, 0);
  return nameSeen ? (parentSeen ? 0 : 4) : 2;
}

TEST(PosixProcessesTest, AnIdTakenOverByANewProcessShowsTheNewProcess) {
  const SleepCopy holder("kx-id-holder");
  const SleepCopy taker("kx-id-taker");
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  const pid_t runner = ::fork();
  if (runner == 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNS) != 0) ::_exit(77);
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    const pid_t first = ::fork();
    if (first == 0) ::_exit(TakeOverIdsInsideANamespace(holder.Path(), taker.Path()));
    int status = 0;
    if (first < 0 || ::waitpid(first, &status, 0) != first || !WIFEXITED(status)) ::_exit(3);
    ::_exit(WEXITSTATUS(status));
  }
  ASSERT_GT(runner, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(runner, &status, 0), runner);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no pid namespace of our own here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the first programs were not seen, 2: the new name was not, 4: the new "
                                       "parent was not, 3: the runner failed";
}

}  // namespace
}  // namespace platform::posix
