// What the /proc processes add to the contract: no process is ever stopped; a program
// is known by the file it runs; modules are the mapped files; the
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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../support/PidNamespace.h"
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

// No process is ever stopped on Linux: a stop is seen by its parent (a shell reports
// the job as stopped), and no count would tell our continue from waking a process its
// owner had stopped. Suspending and resuming are refused and signal nothing.
TEST(PosixProcessesTest, NoProcessIsEverStoppedOrContinued) {
  auto platform = CreateNativePlatform();
  Processes& processes = platform->processes();
  EXPECT_FALSE(processes.SuspendsThreads());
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
  int status = 0;
  EXPECT_FALSE(processes.SuspendThread(threads->front().id).ok());
  EXPECT_EQ(::waitpid(child, &status, WNOHANG | WUNTRACED | WCONTINUED), 0) << "the parent saw a stop";
  EXPECT_FALSE(WaitForState(child, true));
  // Stopped by its owner, it stays stopped.
  ASSERT_EQ(::kill(child, SIGSTOP), 0);
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  EXPECT_FALSE(processes.ResumeThread(threads->front().id).ok());
  EXPECT_EQ(::waitpid(child, &status, WNOHANG | WCONTINUED), 0) << "the owner's stop was undone";
  EXPECT_EQ(StateOf(child), 'T');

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
// The list's working set is the exact count that WorkingSetSize and the system's own
// status give (statm's resident pages); /proc/<id>/stat's rss is a quick sum that lags
// behind for a process that has not run much.
TEST(PosixProcessesTest, TheListsWorkingSetIsTheExactResidentCount) {
  auto platform = CreateNativePlatform();
  Processes& processes = platform->processes();
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  for (int i = 0; i < 5000; ++i) {
    auto exe = processes.MainExecutablePath(static_cast<uint32_t>(child));
    if (exe && exe->ends_with("/sleep") && StateOf(child) == 'S') break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Stopped, it touches no memory between the reads.
  int status = 0;
  ASSERT_EQ(::kill(child, SIGSTOP), 0);
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  auto process = processes.OpenProcess(static_cast<uint32_t>(child), ProcessAccess::Query | ProcessAccess::ReadMemory);
  ASSERT_TRUE(process.ok());
  auto facts = (*process)->ListFacts();
  auto workingSet = (*process)->WorkingSetSize();
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(facts.ok());
  ASSERT_TRUE(workingSet.ok());
  EXPECT_EQ(facts->workingSet, std::optional<uint64_t>(*workingSet));
  EXPECT_TRUE(facts->imagePath.ends_with("/sleep")) << facts->imagePath;
}

class SleepCopy {
 public:
  explicit SleepCopy(const std::string& name)
      : SleepCopy(name, ::access("/bin/sleep", X_OK) == 0 ? "/bin/sleep" : "/usr/bin/sleep") {}
  /// A copy of `program` in its stead.
  SleepCopy(const std::string& name, const std::string& program) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-watch-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    path_ = folder_ + "/" + name;
    std::error_code error;
    std::filesystem::copy_file(program, path_, error);
  }
  ~SleepCopy() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& Path() const { return path_; }
  const std::string& Folder() const { return folder_; }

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

FileIdentity IdentityOfFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Running another program of the same name is running another file: the walk gives the
// new file although the name stayed (a shell called kx-same runs sleep called kx-same).
TEST(PosixProcessesTest, TheWatchWalkSeesAProgramThatRunsAnotherOfTheSameName) {
  auto platform = CreateNativePlatform();
  Processes& processes = platform->processes();
  const SleepCopy first("kx-same", ::access("/bin/sh", X_OK) == 0 ? "/bin/sh" : "/usr/bin/sh");
  const SleepCopy second("kx-same");
  const std::string script = "sleep 1; exec '" + second.Path() + "' 30";
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(first.Path().c_str(), "kx-same", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  EXPECT_TRUE(WatchShows(processes, child, [&](const ProcessEntry& e) {
    return e.exeName == "kx-same" && e.image == IdentityOfFile(first.Path());
  }));
  EXPECT_TRUE(WatchShows(processes, child, [&](const ProcessEntry& e) {
    return e.exeName == "kx-same" && e.image == IdentityOfFile(second.Path());
  }));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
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

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Starts `path` and waits until the child runs it (exec done); 0 when it does not.
pid_t StartRunning(Processes& processes, const std::string& path) {
  const pid_t child = StartProgram(path);
  if (child <= 0) return 0;
  for (int i = 0; i < 5000; ++i) {
    if (processes.MainExecutablePath(static_cast<uint32_t>(child)).ok() &&
        *processes.MainExecutablePath(static_cast<uint32_t>(child)) == path) {
      return child;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return 0;
}

// The name in /proc/<id>/exe is no name of the program's file once that file was deleted
// or its name given to another; and a file may really be called "… (deleted)". The
// program is known by its file: it runs a path only while that path leads to it, and
// its content is read through the process.
TEST(PosixProcessesTest, AProgramIsKnownByItsFileNotByTheNameInItsExeLink) {
  auto platform = CreateNativePlatform();
  Processes& processes = platform->processes();
  const SleepCopy copy("kx-prog");
  const std::string folder = copy.Folder();
  const std::string sleepBytes = FileText(copy.Path());
  ASSERT_FALSE(sleepBytes.empty());
  auto write = [&](const std::string& name, const std::string& content) {
    std::ofstream(folder + "/" + name, std::ios::binary) << content;
  };
  struct Asked {
    const char* name;
    bool runs;
  };
  struct Case {
    const char* what;
    const char* runAs;
    std::function<void()> change;
    std::string linkText;
    std::vector<Asked> asked;
  };
  const Case cases[] = {
      {"replaced in place",
       "kx-prog",
       [&] {
         write("kx-new", "#!/bin/sh\nexit 0\n");
         std::filesystem::rename(folder + "/kx-new", folder + "/kx-prog");
       },
       folder + "/kx-prog (deleted)",
       {{"kx-prog", false}}},
      {"deleted",
       "kx-prog",
       [&] { std::filesystem::remove(folder + "/kx-prog"); },
       folder + "/kx-prog (deleted)",
       {{"kx-prog", false}, {"kx-prog (deleted)", false}}},
      {"really called so",
       "kx-prog (deleted)",
       [&] { write("kx-prog", "another program"); },
       folder + "/kx-prog (deleted)",
       {{"kx-prog (deleted)", true}, {"kx-prog", false}}},
      {"a link to it",
       "kx-prog",
       [&] { std::filesystem::create_symlink(folder + "/kx-prog", folder + "/kx-alias"); },
       folder + "/kx-prog",
       {{"kx-prog", true}, {"kx-alias", false}}},
      {"a second name of the same file",
       "kx-prog",
       [&] { std::filesystem::create_hard_link(folder + "/kx-prog", folder + "/kx-hard"); },
       folder + "/kx-prog",
       {{"kx-prog", true}, {"kx-hard", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
    write(c.runAs, sleepBytes);
    std::filesystem::permissions(folder + "/" + c.runAs, std::filesystem::perms::owner_all);
    const pid_t child = StartRunning(processes, folder + "/" + c.runAs);
    ASSERT_GT(child, 0);
    c.change();
    auto process = processes.OpenProcess(static_cast<uint32_t>(child), ProcessAccess::Query);
    ASSERT_TRUE(process.ok());
    EXPECT_EQ(*(*process)->MainImagePath(), c.linkText);
    for (const Asked& asked : c.asked) {
      auto runs = (*process)->RunsFile(folder + "/" + asked.name);
      ASSERT_TRUE(runs.ok()) << asked.name;
      EXPECT_EQ(*runs, asked.runs) << asked.name;
    }
    std::vector<uint8_t> head(4096);
    auto read = (*process)->ReadImageAt(0, head);
    ASSERT_TRUE(read.ok()) << read.error().text;
    EXPECT_EQ(std::string(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(*read)),
              sleepBytes.substr(0, head.size()));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
}

// A library deleted or replaced while mapped has no name of its own any more: the file
// now at its old name is another and is not among the process's modules.
TEST(PosixProcessesTest, AMappedFileThatLostItsNameIsNoModule) {
  auto platform = CreateNativePlatform();
  Processes& processes = platform->processes();
  // The dynamic loader, run as a program, maps the program it is given as a file.
  std::string loader;
  {
    const std::string maps = FileText("/proc/self/maps");
    const size_t at = maps.find("/ld-linux");
    ASSERT_NE(at, std::string::npos) << "no dynamic loader in this test program";
    const size_t start = maps.rfind(' ', at) + 1;
    loader = maps.substr(start, maps.find('\n', at) - start);
  }
  const SleepCopy mapped("kx-mapped");
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(loader.c_str(), loader.c_str(), mapped.Path().c_str(), "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  auto process = processes.OpenProcess(static_cast<uint32_t>(child), ProcessAccess::Query | ProcessAccess::ReadModules);
  ASSERT_TRUE(process.ok());
  auto listed = [&] {
    auto modules = (*process)->ModulePaths();
    return modules.ok() && std::find(modules->begin(), modules->end(), mapped.Path()) != modules->end();
  };
  for (int i = 0; i < 5000 && !listed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(listed());
  std::ofstream(mapped.Folder() + "/kx-new") << "another file";
  std::filesystem::rename(mapped.Folder() + "/kx-new", mapped.Path());
  auto modules = (*process)->ModulePaths();
  ASSERT_TRUE(modules.ok());
  for (const std::string& module : *modules) {
    EXPECT_EQ(module.find(mapped.Folder()), std::string::npos) << module;
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// Inside a pid namespace, as its second process: the first one ignores SIGKILL sent
// from inside. 0 when Terminate says so and the first process still runs, 1 when
// Terminate reported success, 2 when it failed otherwise or the first process ended.
int EndTheFirstProcessFromInside() {
  auto platform = CreateNativePlatform();
  Processes& processes = platform->processes();
  // The first process runs sleep once it has started this one.
  for (int i = 0; i < 5000; ++i) {
    auto exe = processes.MainExecutablePath(1);
    if (exe && exe->ends_with("/sleep")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  auto first = processes.OpenProcess(1, ProcessAccess::Query | ProcessAccess::Terminate);
  if (!first) return 2;
  const auto ended = (*first)->Terminate(0);
  if (ended.ok()) return 1;
  const bool stillRuns = ::kill(1, 0) == 0 && processes.OpenProcess(1, ProcessAccess::Query).ok();
  return ended.error().number == base::errc::PathFileAccessError && stillRuns ? 0 : 2;
}

TEST(PosixProcessesTest, AProcessThatIgnoresSigkillIsNotReportedEnded) {
  const int code = testing_support::RunInPidNamespace(EndTheFirstProcessFromInside);
  if (code == testing_support::kNoPidNamespace) GTEST_SKIP() << "no pid namespace of our own here";
  EXPECT_EQ(code, 0) << "1: reported ended, 2: another failure or it ended, 78: the runner failed";
}

}  // namespace
}  // namespace platform::posix
