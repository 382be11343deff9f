// kestrix-cli watch on real Linux processes: a listed program of the test's own is
// ended as it starts, its file kept in quarantine and removed; a program of the same
// name elsewhere keeps running. A program is judged by the file it runs; none is ever
// stopped; one that cannot be ended is reported so.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../CaptureConsole.h"
#include "cli/Cli.h"
#include "cli/SystemFolders.h"
#include "signatures/engine/Fingerprint.h"
#include "support/GuardedMount.h"
#include "support/PidNamespace.h"
#include "support/TempFolder.h"

namespace {

using cli::testing::CaptureConsole;
using Clock = std::chrono::steady_clock;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// A copy of the guard target whose stamp area holds random bytes: a program no other
/// file on the machine shares a fingerprint with.
std::string UniqueProgram() {
  std::string bytes = ReadBytes(KX_GUARD_TARGET);
  const size_t stamp = bytes.find("KX-GUARD-STAMP-1");
  // The fingerprint samples the first 23,000 bytes; the area must reach into them.
  EXPECT_NE(stamp, std::string::npos);
  EXPECT_LT(stamp, 15000u);
  if (stamp == std::string::npos) return bytes;
  std::random_device random;
  for (size_t i = stamp + 16; i < std::min(bytes.size(), stamp + 16 + 8000); ++i) {
    bytes[i] = static_cast<char>(random());
  }
  return bytes;
}

pid_t Start(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(path.c_str(), path.c_str(), "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

int RunCli(std::vector<std::string> args, platform::Platform& platform, CaptureConsole& console) {
  return cli::RunCli(args, platform, console);
}

/// Waits for a child of ours to end; its status, or none after `limit`.
std::optional<int> WaitEnded(pid_t child, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

TEST(WatchPosixTest, AListedProgramIsEndedAsItStartsAndItsFileQuarantined) {
  testing_support::TempFolder folder{std::filesystem::temp_directory_path()};
  std::filesystem::create_directories(folder / "app");
  std::filesystem::create_directories(folder / "threat");
  std::filesystem::create_directories(folder / "other");
  const std::string threatBytes = UniqueProgram();
  const std::string threat = folder / "threat/kxguard.run";
  const std::string other = folder / "other/kxguard.run";
  folder.Write("threat/kxguard.run", threatBytes);
  folder.Write("other/kxguard.run", UniqueProgram());
  std::filesystem::permissions(threat, std::filesystem::perms::owner_all);
  std::filesystem::permissions(other, std::filesystem::perms::owner_all);

  auto platform = platform::CreateNativePlatform();
  const std::string appDir = folder / "app";
  CaptureConsole setup;
  const std::string fingerprint = signatures::FingerprintOfHead(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(threatBytes.data()), threatBytes.size()));
  ASSERT_EQ(RunCli({"--app-dir", appDir, "sig", "add", "Trojan.Kx.Guard", fingerprint}, *platform, setup), 0)
      << setup.err;

  // Same name, other content, other folder: it must keep running.
  struct Child {
    pid_t pid;
    ~Child() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } bystander{Start(other)};
  ASSERT_GT(bystander.pid, 0);

  CaptureConsole watching;
  int watchExit = -1;
  // The guard that blocks programs before they run watches an empty file system of
  // the test's own: this test is about the 100 ms watch, and no test guards the
  // machine's own file systems. Without the rights to mount one, the guard cannot run.
  testing_support::GuardedMount unused;
  const std::string guarded = unused.Unavailable().empty() ? unused.Path() : folder.Path();
  std::thread watch([&] {
    auto own = platform::CreateNativePlatform();
    watchExit = RunCli({"--app-dir", appDir, "watch", "--seconds", "5", "--path", guarded}, *own, watching);
  });
  // Let the full pass and a few ticks go by, then start the threat.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const pid_t started = Start(threat);
  ASSERT_GT(started, 0);
  const auto status = WaitEnded(started, std::chrono::seconds(3));
  watch.join();
  if (!status) {
    ::kill(started, SIGKILL);
    ::waitpid(started, nullptr, 0);
  }
  ASSERT_TRUE(status.has_value()) << "the listed program kept running";
  EXPECT_TRUE(WIFSIGNALED(*status));
  // As scan's: something was found and dealt with.
  EXPECT_EQ(watchExit, 1) << watching.err;
  EXPECT_EQ(watching.out, threat + ": Trojan.Kx.Guard STOPPED (pid " + std::to_string(started) +
                              "), quarantined as kxguard.run.run.zeq\n");
  EXPECT_FALSE(std::filesystem::exists(threat));

  const std::string item = folder / "app/Quarantine/kxguard.run.run.zeq";
  const std::string restored = folder / "restored.bin";
  CaptureConsole decode;
  ASSERT_EQ(RunCli({"container", "decode", item, restored}, *platform, decode), 0) << decode.err;
  EXPECT_TRUE(ReadBytes(restored) == threatBytes);

  EXPECT_FALSE(WaitEnded(bystander.pid, std::chrono::milliseconds(1)).has_value());
}

/// A folder with an ApplicationFolder whose database lists one program of its own, and
/// the watch run over this machine in a thread.
class WatchFixture : public ::testing::Test {
 protected:
  WatchFixture() {
    std::filesystem::create_directories(folder_ / "app");
    CaptureConsole setup;
    const std::string fingerprint = signatures::FingerprintOfHead(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(listed_.data()), listed_.size()));
    EXPECT_EQ(RunCli({"--app-dir", AppDir(), "sig", "add", "Trojan.Kx.Guard", fingerprint}, *platform_, setup), 0)
        << setup.err;
  }
  ~WatchFixture() override {
    if (watch_.joinable()) watch_.join();
    for (pid_t child : children_) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
  }
  std::string AppDir() const { return folder_ / "app"; }
  /// Writes `bytes` as an executable at `relative` (its folder made); its full path.
  std::string Program(const std::string& relative, const std::string& bytes) {
    const std::filesystem::path path = folder_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
  }
  /// Starts `path` (arguments "60", or `args`) and waits until it runs that file.
  pid_t StartRunning(const std::string& path, std::vector<std::string> args = {"60"}) {
    // Made before the fork: the child of a program with threads may not allocate.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      ::execv(path.c_str(), argv.data());
      ::_exit(127);
    }
    children_.push_back(child);
    for (int i = 0; i < 5000; ++i) {
      auto exe = platform_->processes().MainExecutablePath(static_cast<uint32_t>(child));
      if (exe && *exe == path) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return child;
  }
  /// A list in sha256sum's `.hsb` form that names the file at `path` as `threat`.
  std::string HashList(const std::string& path, const std::string& threat) {
    FILE* pipe = ::popen(("sha256sum '" + path + "'").c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    char digest[65] = {};
    if (pipe != nullptr) {
      EXPECT_EQ(std::fread(digest, 1, 64, pipe), 64u);
      ::pclose(pipe);
    }
    const std::string list = path + ".hsb";
    std::ofstream(list) << digest << ":" << std::filesystem::file_size(path) << ":" << threat << "\n";
    return list;
  }
  void StartWatch(unsigned seconds) {
    watch_ = std::thread([this, seconds] {
      auto own = platform::CreateNativePlatform();
      watchExit_ =
          RunCli({"--app-dir", AppDir(), "watch", "--seconds", std::to_string(seconds), "--path", GuardedPath()}, *own,
                 watching_);
    });
  }
  int JoinWatch() {
    watch_.join();
    return watchExit_;
  }
  static bool Runs(pid_t child) { return !WaitEnded(child, std::chrono::milliseconds(1)).has_value(); }
  /// What the guard that blocks programs before they run may watch: an empty file
  /// system of the test's own (these tests are about the 100 ms watch, and no test
  /// guards the machine's own file systems). Without the rights to mount one, the
  /// guard cannot run either.
  std::string GuardedPath() const { return guarded_.Unavailable().empty() ? guarded_.Path() : folder_.Path(); }

  testing_support::TempFolder folder_{std::filesystem::temp_directory_path()};
  testing_support::GuardedMount guarded_;
  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  const std::string listed_ = UniqueProgram();
  CaptureConsole watching_;
  int watchExit_ = -1;
  std::thread watch_;
  std::vector<pid_t> children_;
};

class WatchOnThisMachineTest : public WatchFixture {};

// The file a program runs is what is judged, read through the program: not what its
// old name holds after the file was replaced in place, not a listed file beside one
// really called "… (deleted)"; and a listed program whose file was deleted is ended,
// with nothing to quarantine.
TEST_F(WatchOnThisMachineTest, AProgramIsJudgedByTheFileItRunsNotByWhatItsNameHoldsNow) {
  const std::string replaced = Program("a/kxprog", UniqueProgram());
  const pid_t cleanReplaced = StartRunning(replaced);
  const std::string replacement = Program("a/kxnew", listed_);
  std::filesystem::rename(replacement, replaced);

  Program("b/kxprog", listed_);
  const pid_t cleanNamedDeleted = StartRunning(Program("b/kxprog (deleted)", UniqueProgram()));

  const std::string removed = Program("c/kxprog", listed_);
  const pid_t listedRemoved = StartRunning(removed);
  std::filesystem::remove(removed);

  StartWatch(2);
  const auto status = WaitEnded(listedRemoved, std::chrono::seconds(3));
  EXPECT_EQ(JoinWatch(), 1) << watching_.err;
  ASSERT_TRUE(status.has_value()) << "the listed program whose file was deleted kept running";
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(watching_.out, removed + " (deleted): Trojan.Kx.Guard STOPPED (pid " + std::to_string(listedRemoved) +
                               "), its file no longer has a name: nothing to quarantine\n");
  EXPECT_TRUE(Runs(cleanReplaced));
  EXPECT_TRUE(Runs(cleanNamedDeleted));
  // Files that run nowhere are not the watch's to take.
  EXPECT_TRUE(std::filesystem::exists(replaced));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "b/kxprog"));
}

// A program that runs another of the same name under its id (a/kxprog runs b/kxprog)
// is examined again: its file changed.
TEST_F(WatchOnThisMachineTest, AProgramThatRunsAListedOneOfTheSameNameIsEnded) {
  const std::string shell = std::filesystem::exists("/bin/sh") ? "/bin/sh" : "/usr/bin/sh";
  std::ifstream in(shell, std::ios::binary);
  const std::string first = Program("a/kxprog", std::string(std::istreambuf_iterator<char>(in), {}));
  const std::string second = Program("b/kxprog", listed_);
  StartWatch(6);
  // The full pass and a few ticks go by; the first program is seen and found clean.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const pid_t child = StartRunning(first, {"-c", "sleep 2; exec '" + second + "' 60"});
  const auto status = WaitEnded(child, std::chrono::seconds(5));
  EXPECT_EQ(JoinWatch(), 1) << watching_.err;
  ASSERT_TRUE(status.has_value()) << "the listed program kept running";
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(watching_.out.rfind(second + ": Trojan.Kx.Guard STOPPED (pid " + std::to_string(child) + ")", 0), 0u)
      << watching_.out;
}

// On Linux the watch examines a new program while it runs: it never stops one (its
// parent would see it stop), and never lets one go on that its owner had stopped.
TEST_F(WatchOnThisMachineTest, NoProgramIsEverStoppedOrContinued) {
  StartWatch(3);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const pid_t running = StartRunning(Program("a/kxclean", UniqueProgram()));
  const std::string stoppedProgram = Program("b/kxstopped", UniqueProgram());
  const pid_t stopped = ::fork();
  if (stopped == 0) {
    ::raise(SIGSTOP);
    ::execl(stoppedProgram.c_str(), stoppedProgram.c_str(), "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  children_.push_back(stopped);
  int status = 0;
  ASSERT_EQ(::waitpid(stopped, &status, WUNTRACED), stopped);
  ASSERT_TRUE(WIFSTOPPED(status));
  // What the parent of each sees while the watch examines them: nothing at all.
  const auto until = Clock::now() + std::chrono::milliseconds(1200);
  while (Clock::now() < until) {
    for (pid_t child : {running, stopped}) {
      const pid_t seen = ::waitpid(child, &status, WNOHANG | WUNTRACED | WCONTINUED);
      EXPECT_EQ(seen, 0) << child << (WIFSTOPPED(status) ? " was stopped" : " went on or ended");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(JoinWatch(), 0) << watching_.err;
  EXPECT_EQ(watching_.out, "");
}

// By hash as by fingerprint, the file a program runs is judged through the program:
// one whose file was deleted or whose name now leads to another file is ended.
TEST_F(WatchOnThisMachineTest, AProgramListedByHashIsJudgedByTheFileItRuns) {
  const std::string removed = Program("a/kxgone", UniqueProgram());
  const std::string replaced = Program("b/kxswapped", UniqueProgram());
  CaptureConsole import;
  ASSERT_EQ(RunCli({"--app-dir", AppDir(), "sig", "import", HashList(removed, "Trojan.Kx.Removed"),
                    HashList(replaced, "Trojan.Kx.Replaced")},
                   *platform_, import),
            0)
      << import.err;
  const pid_t runsRemoved = StartRunning(removed);
  const pid_t runsReplaced = StartRunning(replaced);
  std::filesystem::remove(removed);
  const std::string clean = Program("b/kxclean", UniqueProgram());
  std::filesystem::rename(clean, replaced);

  StartWatch(2);
  const auto removedStatus = WaitEnded(runsRemoved, std::chrono::seconds(3));
  const auto replacedStatus = WaitEnded(runsReplaced, std::chrono::seconds(1));
  EXPECT_EQ(JoinWatch(), 1) << watching_.err;
  EXPECT_TRUE(removedStatus.has_value()) << watching_.out;
  EXPECT_TRUE(replacedStatus.has_value()) << watching_.out;
  EXPECT_NE(watching_.out.find(removed + " (deleted): Trojan.Kx.Removed STOPPED (pid " + std::to_string(runsRemoved) +
                               "), its file no longer has a name: nothing to quarantine\n"),
            std::string::npos)
      << watching_.out;
  EXPECT_NE(watching_.out.find(": Trojan.Kx.Replaced STOPPED (pid " + std::to_string(runsReplaced) + ")"),
            std::string::npos)
      << watching_.out;
  // The clean file its name leads to now is not the watch's to take.
  EXPECT_TRUE(std::filesystem::exists(replaced));
}

// Lists imported while the watch runs are watched for within a second; a store that is
// damaged afterwards leaves the entries in use in place, and the watch incomplete.
TEST_F(WatchOnThisMachineTest, AHashListImportedWhileItWatchesIsUsedAndADamagedOneIsNot) {
  const std::string program = Program("a/kxhashed", UniqueProgram());
  const std::string list = HashList(program, "Trojan.Kx.Hashed");

  StartWatch(8);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  CaptureConsole import;
  ASSERT_EQ(RunCli({"--app-dir", AppDir(), "sig", "import", list}, *platform_, import), 0) << import.err;
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  // Replaced by a store cut short once the watch holds the entries: they stay in use.
  const std::string store = folder_ / "app/Hashes.kxh";
  std::filesystem::copy_file(store, store + ".cut");
  std::filesystem::resize_file(store + ".cut", std::filesystem::file_size(store) - 1);
  std::filesystem::rename(store + ".cut", store);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const pid_t child = StartRunning(program);
  const auto status = WaitEnded(child, std::chrono::seconds(3));
  EXPECT_EQ(JoinWatch(), 2) << watching_.err;
  ASSERT_TRUE(status.has_value()) << "the program its imported list names kept running\n"
                                  << watching_.out << watching_.err;
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(watching_.out.rfind(program + ": Trojan.Kx.Hashed STOPPED (pid " + std::to_string(child) + ")", 0), 0u)
      << watching_.out;
  EXPECT_NE(watching_.err.find("the hash store changed and cannot be used; the watch keeps the entries it had"),
            std::string::npos)
      << watching_.err;
}

// Inside a pid namespace, its first process runs the listed program and ignores
// SIGKILL sent from inside: the watch says it could not end it, and fails.
TEST_F(WatchOnThisMachineTest, AThreatThatDoesNotEndIsReportedAndTheWatchFails) {
  const std::string program = Program("a/kxinit", listed_);
  const std::string appDir = AppDir();
  const std::string guarded = GuardedPath();
  const int code = testing_support::RunInPidNamespace(
      [&] {
        auto platform = platform::CreateNativePlatform();
        for (int i = 0; i < 5000; ++i) {
          auto exe = platform->processes().MainExecutablePath(1);
          if (exe && *exe == program) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        CaptureConsole console;
        const int exit =
            RunCli({"--app-dir", appDir, "watch", "--seconds", "1", "--path", guarded}, *platform, console);
        const std::string expected = program +
                                     ": Trojan.Kx.Guard FOUND, NOT ENDED (pid 1: it still runs after being "
                                     "ended), quarantined as kxinit.nit.zeq\n";
        if (console.out != expected) return 1;
        if (exit != 2) return 2;
        return ::kill(1, 0) == 0 ? 0 : 3;
      },
      program.c_str());
  if (code == testing_support::kNoPidNamespace) GTEST_SKIP() << "no pid namespace of our own here";
  EXPECT_EQ(code, 0) << "1: another line, 2: another exit code, 3: it ended, 78: the runner failed";
}

TEST(WatchPosixTest, TheSystemFoldersAreKnown) {
  struct Case {
    const char* path;
    bool system;
  };
  const Case cases[] = {
      {"/usr/bin/ls", true},       {"/usr/local/bin/tool", false}, {"/usr/localx/tool", true},
      {"/bin/sh", true},           {"/sbin/init", true},           {"/lib/x86_64/libc.so", true},
      {"/lib64/ld.so", true},      {"/boot/vmlinuz", true},        {"/etc/cron.daily/x", true},
      {"/home/user/bin/x", false}, {"/opt/usr/bin/x", false},      {"/tmp/x", false},
      {"relative/usr/x", false},   {"/library/x", true},           {"/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::IsUnderSystemFolder(c.path), c.system) << c.path;
}

}  // namespace
