// The guard's threads on the real kernel, on a tmpfs of the test's own: a program whose
// check never ends still runs once the deadline has passed, and this program's own
// files go through meanwhile.
#include "protection/engine/BlockingGuard.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "../../support/GuardedMount.h"
#include "platform/Platform.h"

namespace protection::guard_posix_test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(BlockingGuardPosixTest, ARequestWhoseCheckNeverEndsIsAllowedAtTheDeadline) {
  testing_support::GuardedMount mount;
  if (!mount.Unavailable().empty()) GTEST_SKIP() << mount.Unavailable();
  auto kernel = platform::CreateNativePlatform()->OpenExecGuard();
  if (!kernel) GTEST_SKIP() << "fanotify is not available here: " << kernel.error().text;
  GuardSettings settings;
  settings.deadline = 300ms;
  BlockingGuard guard(std::move(*kernel), static_cast<uint32_t>(::getpid()), settings);
  // Nothing may be guarded before the guard answers.
  EXPECT_FALSE(guard.Guard(mount.Path(), platform::GuardScope::Mount).ok());
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  // A check that waits until the test ends, as a read on a stopped file system would.
  guard.SetJudgeForTesting(
      [&](platform::ExecGuard&, platform::GuardRequest&, const ListedThreats&, const std::function<bool()>&) {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
        return GuardVerdict{};
      });
  guard.Start();
  if (auto marked = guard.Guard(mount.Path(), platform::GuardScope::Mount); !marked) {
    GTEST_SKIP() << "the test's tmpfs cannot be guarded: " << marked.error().text;
  }

  // Written by this program while the guard runs: its own requests never wait.
  const std::string program = mount.Write(
      "program",
      [] {
        std::ifstream in("/bin/true", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }(),
      std::filesystem::perms::owner_all);
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program was not let go";

  std::vector<GuardNote> notes;
  const auto limit = Clock::now() + 20s;
  while (notes.empty() && Clock::now() < limit) notes = guard.TakeNotes(Clock::now() + 100ms);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.front().kind, GuardNote::Kind::AllowedUnjudged);
  EXPECT_EQ(notes.front().unjudged, Unjudged::NoVerdictInTime);
  EXPECT_EQ(notes.front().path, program);
  EXPECT_EQ(notes.front().access, platform::GuardAccess::Execute);
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  opened.notify_all();
  guard.Stop();
}

}  // namespace
}  // namespace protection::guard_posix_test
