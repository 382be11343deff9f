// The Linux guard's system side on a tmpfs of the test's own: denied runs, the process
// a request names, clean verdicts the kernel keeps until the file changes, and holds
// that end when anyone opens the file for writing.
#include "platform/posix/ExecGuard.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../support/GuardedMount.h"

namespace platform::posix {
namespace {

using namespace std::chrono_literals;
using testing_support::GuardedMount;

// "nobody" on Debian; any id that is neither ours nor root's will do.
constexpr uid_t kNobody = 65534;
constexpr auto kExecutable = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                             std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                             std::filesystem::perms::others_exec;

std::string ProgramBytes() {
  std::ifstream in("/bin/true", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ProgramRun {
  /// The errno of a failed exec; 0 when the program ran.
  int execError = 0;
  int status = 0;
};

/// Runs `path` in a child and reports whether its exec failed (and how) or its status.
ProgramRun RunProgram(const std::string& path) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return ProgramRun{errno, 0};
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    const int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  ProgramRun run;
  if (::read(report[0], &run.execError, sizeof run.execError) != static_cast<ssize_t>(sizeof run.execError)) {
    run.execError = 0;
  }
  ::close(report[0]);
  ::waitpid(child, &run.status, 0);
  return run;
}

/// Opens `path` in a child with `flags` and closes it again; the open's errno, or 0.
int OpenInChild(const std::string& path, int flags) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    ::_exit(fd < 0 ? errno : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Seen {
  std::string path;
  GuardAccess access;
  uint32_t processId;
};

/// Answers the guard's requests on a thread of its own (the one whose holds break) by a
/// rule the test sets (allow, until it sets one), and records them. It runs before the
/// mount is guarded and until the guard is closed: the test's own writes to the mount
/// raise requests too.
class Server {
 public:
  using Rule = std::function<GuardAnswer(ExecGuard&, GuardRequest&)>;
  explicit Server(ExecGuard& guard) : guard_(guard), thread_([this] { Serve(); }) {}
  ~Server() {
    stop_ = true;
    guard_.Wake();
    thread_.join();
  }
  void SetRule(Rule rule) {
    std::lock_guard lock(mutex_);
    rule_ = std::move(rule);
  }
  std::vector<Seen> SeenFor(const std::string& path) {
    std::lock_guard lock(mutex_);
    std::vector<Seen> found;
    for (const Seen& seen : seen_) {
      if (seen.path == path) found.push_back(seen);
    }
    return found;
  }
  void Forget() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }

 private:
  void Serve() {
    while (!stop_) {
      auto requests = guard_.Wait(50ms);
      if (!requests) {
        ADD_FAILURE() << requests.error().text;
        return;
      }
      for (auto& request : *requests) {
        Rule rule;
        {
          std::lock_guard lock(mutex_);
          seen_.push_back(Seen{request->Path(), request->Access(), request->ProcessId()});
          rule = rule_;
        }
        EXPECT_TRUE(guard_.Answer(*request, rule ? rule(guard_, *request) : GuardAnswer::Allow).ok());
      }
    }
  }

  ExecGuard& guard_;
  std::mutex mutex_;
  Rule rule_;
  std::vector<Seen> seen_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class PosixExecGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mount_.Unavailable().empty()) GTEST_SKIP() << mount_.Unavailable();
    auto opened = ExecGuard::Open();
    if (!opened) GTEST_SKIP() << "fanotify is not available here: " << opened.error().text;
    guard_ = std::move(*opened);
    server_ = std::make_unique<Server>(*guard_);
    auto marked = guard_->Guard(mount_.Path(), GuardScope::Mount);
    if (!marked) GTEST_SKIP() << "the test's tmpfs cannot be guarded: " << marked.error().text;
  }
  void TearDown() override {
    server_.reset();
    guard_.reset();
  }
  std::string Program(const std::string& name) { return mount_.Write(name, ProgramBytes(), kExecutable); }

  GuardedMount mount_;
  std::unique_ptr<ExecGuard> guard_;
  std::unique_ptr<Server> server_;
};

TEST_F(PosixExecGuardTest, ADeniedProgramNeverRunsAndTheRequestNamesTheProcessThatAsked) {
  const std::string allowed = Program("allowed");
  const std::string denied = Program("denied");
  Server& server = *server_;
  server.Forget();
  server.SetRule([&](ExecGuard&, GuardRequest& request) {
    return request.Path() == denied ? GuardAnswer::Deny : GuardAnswer::Allow;
  });
  const ProgramRun ran = RunProgram(allowed);
  EXPECT_EQ(ran.execError, 0);
  EXPECT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0);
  const ProgramRun refused = RunProgram(denied);
  EXPECT_EQ(refused.execError, EPERM);

  const auto requests = server.SeenFor(denied);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().access, GuardAccess::Execute);
  EXPECT_NE(requests.front().processId, static_cast<uint32_t>(::getpid()));

  // A request of this program, from a thread other than its first, names the process.
  std::thread reader([&] {
    std::ifstream in(allowed, std::ios::binary);
    EXPECT_TRUE(in.good());
  });
  reader.join();
  server.SetRule({});
  const auto own = server.SeenFor(allowed);
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.back().access, GuardAccess::Open);
  EXPECT_EQ(own.back().processId, static_cast<uint32_t>(::getpid()));
}

TEST_F(PosixExecGuardTest, FactsSayWhoMayWriteTheFile) {
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;
    bool administratorsOnly;
  };
  const Case cases[] = {
      {"root's, 0755", 0755, 0, true},
      {"root's, writable by its group", 0775, 0, false},
      {"root's, writable by anyone", 0757, 0, false},
      {"another user's, 0755", 0755, kNobody, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Program(std::string("facts-") + std::to_string(c.mode) + "-" + std::to_string(c.owner));
    ASSERT_EQ(::chown(path.c_str(), c.owner, 0), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    struct stat expected {};
    ASSERT_EQ(::stat(path.c_str(), &expected), 0);
    std::mutex mutex;
    std::optional<GuardFileFacts> facts;
    server_->SetRule([&](ExecGuard&, GuardRequest& request) {
      if (request.Path() == path) {
        auto read = request.Facts();
        EXPECT_TRUE(read.ok());
        std::lock_guard lock(mutex);
        if (read) facts = *read;
      }
      return GuardAnswer::Allow;
    });
    EXPECT_EQ(RunProgram(path).execError, 0);
    server_->SetRule({});
    std::lock_guard lock(mutex);
    ASSERT_TRUE(facts.has_value());
    EXPECT_TRUE(facts->regular);
    EXPECT_EQ(facts->size, static_cast<uint64_t>(expected.st_size));
    EXPECT_EQ(facts->identity, (FileIdentity{expected.st_dev, expected.st_ino}));
    EXPECT_EQ(facts->onlyAdministratorsWrite, c.administratorsOnly);
  }
}

TEST_F(PosixExecGuardTest, ARememberedVerdictLastsUntilTheFileChangesOrAWriterCameForAHeldOne) {
  struct Case {
    const char* name;
    uid_t owner;
    RememberUntil until;
    /// What the test does to the file after the verdict was remembered.
    std::function<void(const std::string&)> change;
    bool requestedAgain;
  };
  const auto append = [](const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::app) << '\0'; };
  const auto openForWriting = [](const std::string& path) { EXPECT_EQ(OpenInChild(path, O_WRONLY), 0); };
  const auto openForReading = [](const std::string& path) { EXPECT_EQ(OpenInChild(path, O_RDONLY), 0); };
  const Case cases[] = {
      {"until modified, then read", 0, RememberUntil::Modified, openForReading, false},
      {"until modified, then appended to", 0, RememberUntil::Modified, append, true},
      {"until modified, then opened for writing only", 0, RememberUntil::Modified, openForWriting, false},
      {"held, then read", kNobody, RememberUntil::WriterOpens, openForReading, false},
      {"held, then opened for writing only", kNobody, RememberUntil::WriterOpens, openForWriting, true},
      {"held, then appended to", kNobody, RememberUntil::WriterOpens, append, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Program(std::string("remembered-") + std::to_string(&c - cases));
    ASSERT_EQ(::chown(path.c_str(), c.owner, 0), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    Server& server = *server_;
    server.Forget();
    server.SetRule([&](ExecGuard& guard, GuardRequest& request) {
      if (request.Path() != path || request.ProcessId() == static_cast<uint32_t>(::getpid())) {
        return GuardAnswer::Allow;
      }
      if (c.until == RememberUntil::WriterOpens) {
        EXPECT_EQ(guard.HoldWriters(request), WriterHold::Held);
      }
      EXPECT_TRUE(guard.RememberClean(request, c.until).ok());
      return GuardAnswer::Allow;
    });
    EXPECT_EQ(RunProgram(path).execError, 0);
    ASSERT_EQ(server.SeenFor(path).size(), 1u) << "the open of the run itself came after the verdict";
    EXPECT_EQ(RunProgram(path).execError, 0);
    EXPECT_EQ(server.SeenFor(path).size(), 1u) << "no request while remembered";
    server.Forget();
    c.change(path);
    EXPECT_EQ(RunProgram(path).execError, 0);
    EXPECT_EQ(!server.SeenFor(path).empty(), c.requestedAgain);
    // ForgetAll drops whatever is left.
    EXPECT_TRUE(guard_->ForgetAll().ok());
    EXPECT_EQ(guard_->HoldCountForTesting(), 0u);
    server.Forget();
    EXPECT_EQ(RunProgram(path).execError, 0);
    EXPECT_FALSE(server.SeenFor(path).empty());
    server.SetRule({});
  }
}

TEST_F(PosixExecGuardTest, AFileOpenForWritingCannotBeHeld) {
  const std::string path = Program("being-written");
  ASSERT_EQ(::chown(path.c_str(), kNobody, 0), 0);
  std::optional<WriterHold> hold;
  std::mutex mutex;
  server_->SetRule([&](ExecGuard& guard, GuardRequest& request) {
    if (request.Path() == path && request.ProcessId() != static_cast<uint32_t>(::getpid())) {
      const WriterHold got = guard.HoldWriters(request);
      if (got == WriterHold::Held) guard.ReleaseWriters(request);
      std::lock_guard lock(mutex);
      hold = got;
    }
    return GuardAnswer::Allow;
  });
  const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(OpenInChild(path, O_RDONLY), 0);
  ::close(writer);
  server_->SetRule({});
  std::lock_guard lock(mutex);
  EXPECT_EQ(hold, WriterHold::WriterPresent);
}

TEST_F(PosixExecGuardTest, APathOnNoFileSystemCannotBeGuarded) {
  EXPECT_EQ(guard_->Guard(mount_ / "missing/folder", GuardScope::Mount).error().number, base::errc::PathNotFound);
}

}  // namespace
}  // namespace platform::posix
