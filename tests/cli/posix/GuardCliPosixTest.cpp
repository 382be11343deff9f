// kestrix-cli watch as root on Linux, as its own process guarding a tmpfs of the test's
// own: a listed program never runs (its first action never happens, the shell sees
// 126) and goes into quarantine whole, a listed library's constructor never runs, no
// program is ever stopped, and a file that changes after its verdict is judged again.
// Without the rights for the guard, watch says so once and ends listed programs after
// they start.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../CaptureConsole.h"
#include "cli/Cli.h"
#include "platform/Digests.h"
#include "signatures/engine/Fingerprint.h"
#include "support/GuardedMount.h"
#include "support/LogSocket.h"
#include "support/TempFolder.h"

namespace cli::guard_posix_test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing_support::GuardedMount;
using testing_support::TempFolder;

// "nobody" on Debian; any id that is neither ours nor root's will do.
constexpr uid_t kNobody = 65534;
constexpr auto kExecutable = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                             std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                             std::filesystem::perms::others_exec;
// What the tests wait for at most; nothing here is expected to take long.
constexpr auto kPatience = 30s;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file of /proc that may go at any moment: what could be read of it, empty when it
// went (its fd closed between the listing and the read). A stream would throw then.
std::string ReadWhileItLasts(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(fd);
  return text;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

/// A copy of the test program or library whose stamp area holds random bytes: a file
/// no other file on the machine shares a fingerprint with.
std::string Stamped(const std::string& source) {
  std::string bytes = ReadFile(source);
  const size_t stamp = bytes.find("KX-GUARD-STAMP-1");
  // The fingerprint samples the first 23,000 bytes; the area must reach into them.
  EXPECT_NE(stamp, std::string::npos) << source;
  EXPECT_LT(stamp, 15000u) << source;
  if (stamp == std::string::npos) return bytes;
  std::random_device random;
  for (size_t i = stamp + 16; i < std::min(bytes.size(), stamp + 16 + 8000); ++i) {
    bytes[i] = static_cast<char>(random());
  }
  return bytes;
}

std::string FingerprintOf(const std::string& bytes) {
  return signatures::FingerprintOfHead(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

struct Finished {
  std::string output;
  int status = -1;
  /// The child was seen stopped or continued (waited for with WUNTRACED | WCONTINUED).
  bool stoppedOrContinued = false;
  int ExitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

/// Runs `argv` in a child with its output (both streams) captured, `setUp` run in the
/// child first; waits with WUNTRACED | WCONTINUED and notes any stop or continue.
Finished RunChild(const std::vector<std::string>& argv, const std::function<void()>& setUp = {}) {
  int pipe[2];
  EXPECT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe[1], 1);
    ::dup2(pipe[1], 2);
    if (setUp) setUp();
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipe[1]);
  Finished finished;
  // Read meanwhile: a stop is only seen by a parent that waits while the child lives.
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) finished.output.append(buffer, size_t(n));
  });
  for (;;) {
    int status = 0;
    if (::waitpid(child, &status, WUNTRACED | WCONTINUED) != child) break;
    if (WIFSTOPPED(status) || WIFCONTINUED(status)) {
      finished.stoppedOrContinued = true;
      continue;
    }
    finished.status = status;
    break;
  }
  reader.join();
  ::close(pipe[0]);
  return finished;
}

Finished Shell(const std::string& script, const std::vector<std::string>& operands = {}) {
  std::vector<std::string> argv = {"/bin/sh", "-c", script, "sh"};
  argv.insert(argv.end(), operands.begin(), operands.end());
  return RunChild(argv);
}

/// `kestrix-cli watch` as its own process, ended with SIGTERM (or with the test).
class Watch {
 public:
  Watch(const std::string& appDir, const std::vector<std::string>& options, uid_t user = 0) : out_(appDir + ".out") {
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // A test that dies takes its watch with it.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(126);
      const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      const int err = ::open((out_ + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)) ::_exit(125);
      std::vector<std::string> argv = {KESTRIX_CLI, "--app-dir", appDir, "watch"};
      argv.insert(argv.end(), options.begin(), options.end());
      std::vector<char*> args;
      for (std::string& arg : argv) args.push_back(arg.data());
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
  }
  ~Watch() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  /// True once the watch has marked a mount for the guard (its fanotify descriptor
  /// lists a mount mark); false when it ended first or the patience ran out.
  bool Guarding() const {
    const auto limit = Clock::now() + kPatience;
    const std::string folder = "/proc/" + std::to_string(pid_) + "/fdinfo";
    while (Clock::now() < limit) {
      if (::kill(pid_, 0) != 0) return false;
      for (const auto& entry :
           std::filesystem::directory_iterator(folder, std::filesystem::directory_options::none, ignored_)) {
        if (ReadWhileItLasts(entry.path().string()).find("fanotify mnt_id:") != std::string::npos) return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  /// Ends the watch as Ctrl+C would and gives its exit code; one that does not end
  /// (held in the system) is killed, with -1.
  int Stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto limit = Clock::now() + kPatience;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > limit) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Out() const { return ReadFile(out_); }
  std::string Err() const { return ReadFile(out_ + ".err"); }

 private:
  std::string out_;
  pid_t pid_ = -1;
  mutable std::error_code ignored_;
};

class GuardCliPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mount_.Unavailable().empty()) GTEST_SKIP() << mount_.Unavailable();
    auto probe = platform_->OpenExecGuard();
    if (!probe) GTEST_SKIP() << "fanotify is not available here: " << probe.error().text;
    app_ = app_folder_ / "app";
    std::filesystem::create_directories(app_);
  }

  /// Lists `bytes` in the test's signature database.
  void List(const std::string& bytes, const std::string& threatName = "Trojan.Kx.Guard") {
    cli::testing::CaptureConsole console;
    const std::vector<std::string> args = {"--app-dir", app_, "sig", "add", threatName, FingerprintOf(bytes)};
    ASSERT_EQ(cli::RunCli(args, *platform_, console), 0) << console.err;
  }
  /// Lists `bytes` in the test's hash store by their SHA-256 and size alone.
  void ListBySha256(const std::string& bytes, const std::string& threatName) {
    const auto digest =
        platform::DigestOf(platform::DigestKind::Sha256,
                           std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(digest.ok());
    const std::string list = app_folder_ / "listed.hsb";
    std::ofstream(list) << platform::ToHex(*digest) << ':' << bytes.size() << ':' << threatName << '\n';
    cli::testing::CaptureConsole console;
    const std::vector<std::string> args = {"--app-dir", app_, "sig", "import", list};
    ASSERT_EQ(cli::RunCli(args, *platform_, console), 0) << console.err;
  }
  /// The content of a quarantine item, decoded.
  std::string Decoded(const std::string& item) {
    cli::testing::CaptureConsole console;
    const std::string restored = app_folder_ / "restored.bin";
    std::filesystem::remove(restored);
    const std::vector<std::string> args = {"container", "decode", app_ + "/Quarantine/" + item, restored};
    EXPECT_EQ(cli::RunCli(args, *platform_, console), 0) << console.err;
    return ReadFile(restored);
  }
  std::unique_ptr<Watch> StartWatch(const std::vector<std::string>& more = {}) {
    std::vector<std::string> options = {"--path", mount_.Path(), "--seconds", "600"};
    options.insert(options.end(), more.begin(), more.end());
    auto watch = std::make_unique<Watch>(app_, options);
    EXPECT_TRUE(watch->Guarding()) << watch->Err();
    return watch;
  }
  /// Runs a program of the mount with --mark; its exec's errno (0 when it ran).
  int RunMarking(const std::string& program, const std::string& marker) {
    // A program held by a guard that never answers is killed, so that the test fails
    // rather than waits.
    const Finished run =
        Shell("/usr/bin/timeout -s KILL 30 \"$1\" --mark \"$2\"; echo \"status $?\"", {program, marker});
    std::smatch status;
    if (!std::regex_search(run.output, status, std::regex("status ([0-9]+)"))) return -1;
    return std::stoi(status[1]);
  }

  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  GuardedMount mount_;
  TempFolder app_folder_;
  std::string app_;
};

TEST_F(GuardCliPosixTest, AListedProgramStartedFromAShellNeverRunsAndGoesIntoQuarantineWhole) {
  const std::string threatBytes = Stamped(KX_GUARD_TARGET);
  const std::string threat = mount_.Write("threat/kxguard.run", threatBytes, kExecutable);
  // Same name, other content, other folder: it runs.
  const std::string clean = mount_.Write("other/kxguard.run", Stamped(KX_GUARD_TARGET), kExecutable);
  List(threatBytes);
  auto watch = StartWatch();

  const std::string threatMarker = app_folder_ / "threat-ran";
  const Finished blocked = Shell("\"$1\" --mark \"$2\"; echo \"status $?\"", {threat, threatMarker});
  EXPECT_NE(blocked.output.find("status 126"), std::string::npos) << blocked.output;
  EXPECT_FALSE(Exists(threatMarker)) << "the listed program ran";
  const std::string cleanMarker = app_folder_ / "clean-ran";
  EXPECT_EQ(RunMarking(clean, cleanMarker), 0);
  EXPECT_TRUE(Exists(cleanMarker));

  EXPECT_EQ(watch->Stop(), 1) << watch->Err();
  const std::string out = watch->Out();
  EXPECT_TRUE(std::regex_search(out, std::regex("^" + threat +
                                                ": Trojan\\.Kx\\.Guard BLOCKED \\(exec by pid [0-9]+\\), quarantined "
                                                "as kxguard\\.run\\.run\\.zeq\n$")))
      << out;
  EXPECT_FALSE(Exists(threat));
  EXPECT_TRUE(Decoded("kxguard.run.run.zeq") == threatBytes);
}

TEST_F(GuardCliPosixTest, AProgramListedBySha256NeverRunsAndGoesIntoQuarantine) {
  const std::string threatBytes = Stamped(KX_GUARD_TARGET);
  const std::string threat = mount_.Write("threat/kxhashed.run", threatBytes, kExecutable);
  // The same size, other bytes: hashed, and it runs.
  const std::string clean = mount_.Write("other/kxhashed.run", Stamped(KX_GUARD_TARGET), kExecutable);
  ListBySha256(threatBytes, "Trojan.Kx.BySha256");
  // A signature database the watch can load, which lists neither file.
  List(Stamped(KX_GUARD_TARGET), "Trojan.Kx.Elsewhere");
  auto watch = StartWatch({"--no-syslog"});

  const std::string threatMarker = app_folder_ / "threat-ran";
  const Finished blocked = Shell("\"$1\" --mark \"$2\"; echo \"status $?\"", {threat, threatMarker});
  EXPECT_NE(blocked.output.find("status 126"), std::string::npos) << blocked.output;
  EXPECT_FALSE(Exists(threatMarker)) << "the listed program ran";
  const std::string cleanMarker = app_folder_ / "clean-ran";
  EXPECT_EQ(RunMarking(clean, cleanMarker), 0);
  EXPECT_TRUE(Exists(cleanMarker));

  EXPECT_EQ(watch->Stop(), 1) << watch->Err();
  const std::string out = watch->Out();
  EXPECT_TRUE(std::regex_search(out, std::regex("^" + threat +
                                                ": Trojan\\.Kx\\.BySha256 BLOCKED \\(exec by pid [0-9]+\\), "
                                                "quarantined as kxhashed\\.run\\.run\\.zeq\n$")))
      << out;
  EXPECT_FALSE(Exists(threat));
  EXPECT_TRUE(Decoded("kxhashed.run.run.zeq") == threatBytes);
}

// A block is a security event: under --json one object instead of the line, and one
// entry in the system's log; with --no-syslog none.
TEST_F(GuardCliPosixTest, ABlockIsAnEventInJsonAndInTheSystemLog) {
  testing_support::LogSocket log;
  ASSERT_TRUE(log.Bound());
  for (const bool toLog : {true, false}) {
    SCOPED_TRACE(toLog ? "to the log" : "--no-syslog");
    const std::string threatBytes = Stamped(KX_GUARD_TARGET);
    const std::string threat =
        mount_.Write(toLog ? "logged/kxevent.run" : "quiet/kxevent.run", threatBytes, kExecutable);
    List(threatBytes, "Trojan.Kx.Event");
    log.Received();
    std::vector<std::string> options = {"--json"};
    if (!toLog) options.push_back("--no-syslog");
    auto watch = StartWatch(options);
    const std::string marker = app_folder_ / "event-ran";
    const Finished blocked = Shell("\"$1\" --mark \"$2\"; echo \"status $?\"", {threat, marker});
    EXPECT_NE(blocked.output.find("status 126"), std::string::npos) << blocked.output;
    EXPECT_EQ(watch->Stop(), 1) << watch->Err();

    const std::string out = watch->Out();
    EXPECT_EQ(out.find("BLOCKED"), std::string::npos) << out;
    std::smatch event;
    ASSERT_TRUE(std::regex_search(
        out, event,
        std::regex("\\{\"event\":\"blocked\",\"event_id\":1002,\"time\":\"[^\"]+\",\"path\":\"" + threat +
                   "\",\"threat\":\"Trojan\\.Kx\\.Event\",\"signature\":\"fingerprint\",\"fingerprint\":\"" +
                   FingerprintOf(threatBytes) +
                   "\",\"action\":\"block-and-quarantine\",\"outcome\":\"quarantined\",\"process\":\"blocked\","
                   "\"pid\":[0-9]+,\"item\":\"kxevent\\.run[^\"]*\\.zeq\"\\}\n")))
        << out;
    std::vector<std::string> blocks;
    for (const std::string& message : log.Received()) {
      if (message.find("event=\"blocked\"") != std::string::npos) blocks.push_back(message);
    }
    if (!toLog) {
      EXPECT_TRUE(blocks.empty());
      continue;
    }
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_NE(blocks[0].find("event_id=\"1002\""), std::string::npos) << blocks[0];
    EXPECT_NE(blocks[0].find("path=\"" + threat + "\""), std::string::npos) << blocks[0];
    EXPECT_NE(blocks[0].find("threat=\"Trojan.Kx.Event\""), std::string::npos) << blocks[0];
  }
}

TEST_F(GuardCliPosixTest, ItsOwnFilesOnTheGuardedMountNeverHoldItUp) {
  // The database and the quarantine lie on the guarded file system: the guard reads and
  // writes them while it answers for it.
  app_ = mount_ / "app";
  std::filesystem::create_directories(app_);
  const std::string threatBytes = Stamped(KX_GUARD_TARGET);
  const std::string threat = mount_.Write("threat", threatBytes, kExecutable);
  const std::string clean = mount_.Write("clean", Stamped(KX_GUARD_TARGET), kExecutable);
  List(threatBytes);
  auto watch = StartWatch();
  EXPECT_EQ(RunMarking(clean, app_folder_ / "clean-ran"), 0);
  EXPECT_EQ(RunMarking(threat, app_folder_ / "threat-ran"), 126);
  List(Stamped(KX_GUARD_TARGET), "Trojan.Kx.Other");
  EXPECT_EQ(RunMarking(clean, app_folder_ / "clean-ran-again"), 0);
  EXPECT_EQ(watch->Stop(), 1) << watch->Err();
  EXPECT_NE(watch->Out().find(threat + ": Trojan.Kx.Guard BLOCKED (exec by pid "), std::string::npos) << watch->Out();
  EXPECT_TRUE(Exists(app_ + "/Quarantine/threat.eat.zeq")) << watch->Out();
}

TEST_F(GuardCliPosixTest, AListedLibrarysConstructorNeverRuns) {
  struct Loading {
    const char* name;
    /// Loads `library`; its constructor would create `marker`.
    std::function<Finished(const std::string& library, const std::string& marker)> load;
    /// The exit code of the loading program when the library is refused.
    int refusedExit;
  };
  const Loading loadings[] = {
      {"dlopen",
       [](const std::string& library, const std::string& marker) {
         return RunChild({KX_GUARD_TARGET, "--load", library},
                         [marker] { ::setenv("KX_GUARD_MARKER", marker.c_str(), 1); });
       },
       3},
      // The loader says it cannot preload the library and runs the program without it.
      {"preloaded by the loader",
       [](const std::string& library, const std::string& marker) {
         return RunChild({"/bin/true"}, [library, marker] {
           ::setenv("KX_GUARD_MARKER", marker.c_str(), 1);
           ::setenv("LD_PRELOAD", library.c_str(), 1);
         });
       },
       0},
  };
  std::vector<std::string> listedLibraries;
  std::vector<std::string> cleanLibraries;
  for (const Loading& loading : loadings) {
    const std::string listedBytes = Stamped(KX_GUARD_LIBRARY);
    listedLibraries.push_back(mount_.Write(std::string("lib/listed-") + std::to_string(&loading - loadings) + ".so",
                                           listedBytes, kExecutable));
    cleanLibraries.push_back(mount_.Write(std::string("lib/clean-") + std::to_string(&loading - loadings) + ".so",
                                          Stamped(KX_GUARD_LIBRARY), kExecutable));
    List(listedBytes, "Trojan.Kx.Library");
  }
  auto watch = StartWatch();
  for (const Loading& loading : loadings) {
    SCOPED_TRACE(loading.name);
    const size_t index = static_cast<size_t>(&loading - loadings);
    const std::string refusedMarker = app_folder_ / ("refused-" + std::to_string(index));
    const Finished refused = loading.load(listedLibraries[index], refusedMarker);
    EXPECT_EQ(refused.ExitCode(), loading.refusedExit) << refused.output;
    EXPECT_FALSE(Exists(refusedMarker)) << "the listed library's constructor ran";
    const std::string loadedMarker = app_folder_ / ("loaded-" + std::to_string(index));
    const Finished loaded = loading.load(cleanLibraries[index], loadedMarker);
    EXPECT_EQ(loaded.ExitCode(), 0) << loaded.output;
    EXPECT_TRUE(Exists(loadedMarker)) << "a clean library is loaded";
  }
  EXPECT_EQ(watch->Stop(), 1) << watch->Err();
  for (const std::string& library : listedLibraries) {
    EXPECT_NE(watch->Out().find(library + ": Trojan.Kx.Library BLOCKED (open by pid "), std::string::npos)
        << watch->Out();
    EXPECT_FALSE(Exists(library));
  }
}

TEST_F(GuardCliPosixTest, NoProgramIsStoppedOrContinuedWhileTheGuardRuns) {
  const std::string program = mount_.Write("bin/quick", Stamped(KX_GUARD_TARGET), kExecutable);
  List(Stamped(KX_GUARD_TARGET));
  auto watch = StartWatch();
  // A parent that waits for every change of state of its children, which live long
  // enough for the 100 ms watch to see each of them.
  for (int i = 0; i < 3; ++i) {
    const Finished run = RunChild({program, "--mark", app_folder_ / ("slow-" + std::to_string(i)), "1"});
    EXPECT_FALSE(run.stoppedOrContinued) << "run " << i;
    EXPECT_EQ(run.ExitCode(), 0) << run.output;
  }
  // An interactive shell in a terminal of its own, running a loop of programs: a stop
  // of any of them would show as "Stopped" and end the loop early.
  const std::string loop = "for i in 1 2 3 4 5; do " + program + " --mark " + (app_folder_ / "loop") +
                           "; /bin/sleep 0.3; done; echo loop-done";
  // A shell left waiting for a stopped job is ended, so that the test fails rather than waits.
  const Finished shell = RunChild(
      {"/usr/bin/timeout", "-s", "KILL", "60", "/usr/bin/script", "-qec", "/bin/sh -i -c '" + loop + "'", "/dev/null"});
  EXPECT_FALSE(shell.stoppedOrContinued);
  EXPECT_EQ(shell.ExitCode(), 0) << shell.output;
  EXPECT_NE(shell.output.find("loop-done"), std::string::npos) << shell.output;
  EXPECT_EQ(shell.output.find("Stopped"), std::string::npos) << shell.output;
  EXPECT_EQ(watch->Stop(), 0) << watch->Err();
}

TEST_F(GuardCliPosixTest, AProgramRunWhileItIsWrittenIsJudgedAgainOnceWritten) {
  const std::string threatBytes = Stamped(KX_GUARD_TARGET);
  List(threatBytes);
  auto watch = StartWatch();
  const std::string path = mount_ / "growing";
  const int writer = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
  ASSERT_GE(writer, 0);
  // Half of it: a file whose fingerprint is not the listed one yet.
  const size_t half = signatures::kFingerprintSpan / 2;
  ASSERT_EQ(::write(writer, threatBytes.data(), half), static_cast<ssize_t>(half));
  const std::string marker = app_folder_ / "growing-ran";
  const Finished busy = Shell("\"$1\" --mark \"$2\"", {path, marker});
  EXPECT_NE(busy.output.find("Text file busy"), std::string::npos) << busy.output;
  ASSERT_EQ(::write(writer, threatBytes.data() + half, threatBytes.size() - half),
            static_cast<ssize_t>(threatBytes.size() - half));
  ::close(writer);
  EXPECT_EQ(RunMarking(path, marker), 126);
  EXPECT_FALSE(Exists(marker)) << "the listed program ran once written";
  EXPECT_EQ(watch->Stop(), 1) << watch->Err();
  EXPECT_NE(watch->Out().find(path + ": Trojan.Kx.Guard BLOCKED (exec by pid "), std::string::npos) << watch->Out();
}

TEST_F(GuardCliPosixTest, AFileChangedAfterItsCleanVerdictIsJudgedAgain) {
  struct Change {
    const char* name;
    /// The owner of the clean program (the guard keeps a user's verdict only while it
    /// holds the file's writers).
    uid_t owner;
    std::function<void(const std::string& path, const std::string& listed)> change;
  };
  const Change changes[] = {
      {"overwritten in place", 0,
       [](const std::string& path, const std::string& listed) {
         std::ofstream(path, std::ios::binary | std::ios::trunc).write(listed.data(), std::streamsize(listed.size()));
       }},
      {"replaced by a rename", 0,
       [](const std::string& path, const std::string& listed) {
         const std::string next = path + ".next";
         std::ofstream(next, std::ios::binary).write(listed.data(), std::streamsize(listed.size()));
         std::filesystem::permissions(next, kExecutable);
         std::filesystem::rename(next, path);
       }},
      // Writes through a shared mapping report no modification to the kernel.
      {"written through a shared mapping by its owner", kNobody,
       [](const std::string& path, const std::string& listed) {
         const Finished wrote = RunChild({"/bin/true"}, [&] {
           if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(125);
           const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
           if (fd < 0) ::_exit(124);
           void* map = ::mmap(nullptr, listed.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
           if (map == MAP_FAILED) ::_exit(123);
           std::memcpy(map, listed.data(), listed.size());
           ::munmap(map, listed.size());
           ::close(fd);
         });
         EXPECT_EQ(wrote.ExitCode(), 0) << wrote.output;
       }},
  };
  std::vector<std::pair<std::string, std::string>> programs;
  for (const Change& change : changes) {
    const std::string listed = Stamped(KX_GUARD_TARGET);
    List(listed);
    const std::string path =
        mount_.Write("changed-" + std::to_string(&change - changes), Stamped(KX_GUARD_TARGET), kExecutable);
    ASSERT_EQ(::chown(path.c_str(), change.owner, change.owner), 0);
    programs.emplace_back(path, listed);
  }
  auto watch = StartWatch();
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    const auto& [path, listed] = programs[static_cast<size_t>(&change - changes)];
    const std::string before = app_folder_ / (path.substr(path.rfind('/') + 1) + "-before");
    // Clean: it runs, and the kernel keeps its verdict.
    EXPECT_EQ(RunMarking(path, before), 0);
    EXPECT_EQ(RunMarking(path, before), 0);
    change.change(path, listed);
    const std::string after = app_folder_ / (path.substr(path.rfind('/') + 1) + "-after");
    EXPECT_EQ(RunMarking(path, after), 126);
    EXPECT_FALSE(Exists(after)) << "the listed content ran";
  }
  EXPECT_EQ(watch->Stop(), 1) << watch->Err();
  for (const auto& [path, listed] : programs) {
    EXPECT_NE(watch->Out().find(path + ": Trojan.Kx.Guard BLOCKED (exec by pid "), std::string::npos) << watch->Out();
  }
}

TEST_F(GuardCliPosixTest, ASignatureAddedWhileTheGuardRunsIsUsed) {
  const std::string bytes = Stamped(KX_GUARD_TARGET);
  const std::string program = mount_.Write("later-listed", bytes, kExecutable);
  // An empty database: no record yet.
  List(Stamped(KX_GUARD_TARGET), "Trojan.Kx.Other");
  auto watch = StartWatch();
  EXPECT_EQ(RunMarking(program, app_folder_ / "before"), 0);
  List(bytes);
  // The watch looks at the database twice a second; run until it blocks.
  int exec = 0;
  const auto limit = Clock::now() + kPatience;
  for (int i = 0; Clock::now() < limit; ++i) {
    exec = RunMarking(program, app_folder_ / ("after-" + std::to_string(i)));
    if (exec != 0) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(exec, 126);
  EXPECT_EQ(watch->Stop(), 1) << watch->Err();
}

TEST_F(GuardCliPosixTest, AListedProgramRunningBeforeTheGuardStartsIsEnded) {
  const std::string threatBytes = Stamped(KX_GUARD_TARGET);
  const std::string threat = mount_.Write("early/kxguard.run", threatBytes, kExecutable);
  List(threatBytes);
  struct Child {
    pid_t pid;
    ~Child() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } running{::fork()};
  if (running.pid == 0) {
    ::execl(threat.c_str(), threat.c_str(), "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Running before the guard: the full pass finds it.
  std::this_thread::sleep_for(200ms);
  auto watch = StartWatch();
  int status = 0;
  const auto limit = Clock::now() + kPatience;
  while (Clock::now() < limit && ::waitpid(running.pid, &status, WNOHANG) == 0) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the listed program kept running";
  running.pid = -1;
  watch->Stop();
  EXPECT_NE(watch->Out().find(threat + ": Trojan.Kx.Guard"), std::string::npos) << watch->Out();
}

TEST_F(GuardCliPosixTest, AListedProgramRunFromMemoryIsEndedAfterItStarts) {
  // A memory file lives on no file system the guard can mark: the 100 ms watch beside
  // it ends the program once it runs.
  const std::string threatBytes = Stamped(KX_GUARD_TARGET);
  List(threatBytes);
  auto watch = StartWatch();
  struct Child {
    pid_t pid;
    ~Child() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } running{::fork()};
  if (running.pid == 0) {
    const int fd = ::memfd_create("kxguard", 0);
    if (fd < 0 || ::write(fd, threatBytes.data(), threatBytes.size()) != static_cast<ssize_t>(threatBytes.size())) {
      ::_exit(124);
    }
    char seconds[] = "60";
    char* argv[] = {seconds, seconds, nullptr};
    char* envp[] = {nullptr};
    ::fexecve(fd, argv, envp);
    ::_exit(127);
  }
  int status = 0;
  const auto limit = Clock::now() + kPatience;
  while (Clock::now() < limit && ::waitpid(running.pid, &status, WNOHANG) == 0) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the listed program kept running";
  if (WIFSIGNALED(status) || WIFEXITED(status)) running.pid = -1;
  watch->Stop();
  EXPECT_NE(watch->Out().find("Trojan.Kx.Guard"), std::string::npos) << watch->Out();
}

// Runs without the guard's rights: no tmpfs and no fanotify are needed.
TEST(GuardCliUnprivilegedPosixTest, WithoutTheRightsWatchSaysSoOnceAndEndsListedProgramsAfterTheyStart) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  TempFolder folder;
  const std::string app = folder / "app";
  std::filesystem::create_directories(app);
  const std::string threatBytes = Stamped(KX_GUARD_TARGET);
  const std::string threat = folder / "kxguard.run";
  folder.Write("kxguard.run", threatBytes);
  std::filesystem::permissions(threat, kExecutable);
  auto native = platform::CreateNativePlatform();
  cli::testing::CaptureConsole console;
  const std::vector<std::string> add = {"--app-dir", app, "sig", "add", "Trojan.Kx.Guard", FingerprintOf(threatBytes)};
  ASSERT_EQ(cli::RunCli(add, *native, console), 0) << console.err;
  for (const std::string& path : {folder.Path(), app, app + "/Signature.ZEQGuard", threat}) {
    ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
  }

  Watch watch(app, {"--seconds", "600"}, kNobody);
  // The full pass is over once the watch has had time to say what it says first.
  const auto limit = Clock::now() + kPatience;
  while (Clock::now() < limit && watch.Err().find("after they start") == std::string::npos) {
    std::this_thread::sleep_for(20ms);
  }
  std::this_thread::sleep_for(500ms);
  // A listed program of the same user, started while the watch runs.
  struct Child {
    pid_t pid;
    ~Child() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } started{::fork()};
  if (started.pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(125);
    ::execl(threat.c_str(), threat.c_str(), "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  while (Clock::now() < limit && ::waitpid(started.pid, &status, WNOHANG) == 0) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the listed program kept running";
  started.pid = -1;
  watch.Stop();

  const std::string err = watch.Err();
  const std::string said =
      "kestrix-cli watch: listed programs cannot be blocked before they run here (fanotify: Operation not "
      "permitted, it needs root (CAP_SYS_ADMIN)); they are ended after they start\n";
  EXPECT_NE(err.find(said), std::string::npos) << err;
  EXPECT_EQ(err.find(said), err.rfind(said)) << "said more than once:\n" << err;
  EXPECT_NE(watch.Out().find(threat + ": Trojan.Kx.Guard"), std::string::npos) << watch.Out();
}

}  // namespace
}  // namespace cli::guard_posix_test
