// The guard's threads on the fake system: every request is answered, whatever the
// checks do, and the owner hears of what was blocked or let go unchecked.
#include "protection/engine/BlockingGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ProtectionFixture.h"
#include "platform/fake/FakeExecGuard.h"
#include "platform/fake/FakePlatform.h"
#include "signatures/engine/Fingerprint.h"

namespace protection::guard_threads_test {
namespace {

using Clock = std::chrono::steady_clock;
using platform::GuardAccess;
using platform::GuardAnswer;
using platform::fake::FakeExecGuard;
using platform::fake::FakeGuardFile;
using namespace std::chrono_literals;

constexpr uint32_t kOwnProcess = 100;
constexpr unsigned kListed = 7;
constexpr unsigned kClean = 11;
// Long enough that no answer in these tests is owed to it unless a check is held up.
constexpr auto kAnswerLimit = 20s;

std::vector<uint8_t> Program(unsigned seed) {
  const std::string bytes = testing::ProgramBytes(seed);
  return {bytes.begin(), bytes.end()};
}

/// The fake channel, shared with the test, which keeps it after the guard closes it.
class SharedChannel final : public platform::ExecGuard {
 public:
  explicit SharedChannel(std::shared_ptr<FakeExecGuard> fake) : fake_(std::move(fake)) {}
  base::Expected<void> Guard(std::string_view path, platform::GuardScope scope) override {
    return fake_->Guard(path, scope);
  }
  base::Expected<std::vector<std::shared_ptr<platform::GuardRequest>>> Wait(std::chrono::milliseconds t) override {
    return fake_->Wait(t);
  }
  void Wake() override { fake_->Wake(); }
  base::Expected<void> Answer(platform::GuardRequest& r, GuardAnswer a) override { return fake_->Answer(r, a); }
  platform::WriterHold HoldWriters(platform::GuardRequest& r) override { return fake_->HoldWriters(r); }
  void ReleaseWriters(platform::GuardRequest& r) override { fake_->ReleaseWriters(r); }
  base::Expected<void> RememberClean(platform::GuardRequest& r, platform::RememberUntil u) override {
    return fake_->RememberClean(r, u);
  }
  void Forget(platform::GuardRequest& r) override { fake_->Forget(r); }
  base::Expected<void> ForgetAll() override { return fake_->ForgetAll(); }

 private:
  std::shared_ptr<FakeExecGuard> fake_;
};

/// A gate a test's judge waits at until the test opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void Pass() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  /// Waits until `count` judges wait at the gate.
  bool Reached(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kAnswerLimit, [&] { return waiting_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int waiting_ = 0;
};

class BlockingGuardTest : public ::testing::Test {
 protected:
  BlockingGuardTest() {
    EXPECT_TRUE(machine_.files().CreateFolder("C:\\Kestrix").ok());
    auto store = std::make_shared<signatures::ModSignature>(machine_.files(), machine_.system(),
                                                            "C:\\Kestrix\\Signature.ZEQGuard");
    EXPECT_TRUE(store->AppendSignature("Trojan.Kx.Listed", "", signatures::FingerprintOfHead(Program(kListed))).ok());
    listed_ = std::make_shared<ListedThreats>(store);
  }
  ~BlockingGuardTest() override {
    // Whatever a test left waiting at the gate ends before the guard is gone.
    gate_.Open();
  }

  void StartGuard(GuardSettings settings = {}) {
    guard_ = std::make_unique<BlockingGuard>(std::make_unique<SharedChannel>(fake_), kOwnProcess, settings);
    guard_->SetListed(listed_);
  }
  /// A judge that waits at the gate, then judges as the guard does.
  void HoldChecksAtGate() {
    guard_->SetJudgeForTesting([this](platform::ExecGuard& kernel, platform::GuardRequest& request,
                                      const ListedThreats& listed, const std::function<bool()>& current) {
      gate_.Pass();
      return JudgeRequest(kernel, request, listed, current);
    });
  }
  std::shared_ptr<FakeGuardFile> File(unsigned seed, uint64_t index) {
    FakeGuardFile file;
    file.path = "/home/user/program" + std::to_string(index);
    file.content = Program(seed);
    file.identity = {1, index};
    return fake_->AddFile(file);
  }
  uint64_t Ask(const std::shared_ptr<FakeGuardFile>& file, uint32_t processId = 500) {
    const auto number = fake_->Ask(GuardAccess::Execute, processId, file);
    EXPECT_TRUE(number.has_value());
    return number.value_or(0);
  }
  /// Notes until one that `wanted` accepts came (or the limit passed).
  std::vector<GuardNote> NotesUntil(const std::function<bool(const GuardNote&)>& wanted) {
    std::vector<GuardNote> all;
    const auto limit = Clock::now() + kAnswerLimit;
    while (Clock::now() < limit) {
      for (GuardNote& note : guard_->TakeNotes(Clock::now() + 100ms)) all.push_back(std::move(note));
      if (std::any_of(all.begin(), all.end(), wanted)) return all;
    }
    return all;
  }
  /// Notes until one of `kind` came (or the limit passed).
  std::vector<GuardNote> NotesUntil(GuardNote::Kind kind) {
    return NotesUntil([kind](const GuardNote& note) { return note.kind == kind; });
  }

  platform::fake::FakePlatform machine_;
  std::shared_ptr<const ListedThreats> listed_;
  std::shared_ptr<FakeExecGuard> fake_ = std::make_shared<FakeExecGuard>();
  Gate gate_;
  std::unique_ptr<BlockingGuard> guard_;
};

TEST_F(BlockingGuardTest, AListedFileIsDeniedAndTheOwnerToldWithTheFileHeldOpen) {
  StartGuard();
  guard_->Start();
  const auto clean = File(kClean, 1);
  const auto listed = File(kListed, 2);
  EXPECT_EQ(fake_->AnswerTo(Ask(clean), kAnswerLimit), GuardAnswer::Allow);
  EXPECT_EQ(fake_->AnswerTo(Ask(listed, 501), kAnswerLimit), GuardAnswer::Deny);
  const auto notes = NotesUntil(GuardNote::Kind::Blocked);
  ASSERT_EQ(notes.size(), 1u);
  const GuardNote& note = notes.front();
  EXPECT_EQ(note.kind, GuardNote::Kind::Blocked);
  EXPECT_EQ(note.threatName, "Trojan.Kx.Listed");
  EXPECT_EQ(note.path, "/home/user/program2");
  EXPECT_EQ(note.processId, 501u);
  EXPECT_EQ(note.access, GuardAccess::Execute);
  EXPECT_EQ(note.identity, (platform::FileIdentity{1, 2}));
  ASSERT_NE(note.request, nullptr);
  // The response reads the very file that was judged through it.
  std::vector<uint8_t> head(16);
  ASSERT_TRUE(note.request->File().ReadAt(0, head).ok());
  EXPECT_EQ(head, std::vector<uint8_t>(listed->content.begin(), listed->content.begin() + 16));
  // The clean one is remembered: no further request for it.
  EXPECT_FALSE(fake_->Ask(GuardAccess::Open, 502, clean).has_value());
}

TEST_F(BlockingGuardTest, ItsOwnRequestsAreAllowedWithoutACheck) {
  GuardSettings settings;
  // Longer than the test waits: an answer can only come from the rule itself.
  settings.deadline = std::chrono::duration_cast<std::chrono::milliseconds>(kAnswerLimit * 3);
  StartGuard(settings);
  HoldChecksAtGate();
  guard_->Start();
  // The check of another program's request is held up; this program's own requests
  // (its reads of the files being checked, its quarantine) go through meanwhile.
  const auto other = Ask(File(kClean, 1));
  ASSERT_TRUE(gate_.Reached(1));
  EXPECT_EQ(fake_->AnswerTo(Ask(File(kListed, 2), kOwnProcess), kAnswerLimit), GuardAnswer::Allow);
  EXPECT_EQ(fake_->AnswerTo(Ask(File(kListed, 3), kOwnProcess), kAnswerLimit), GuardAnswer::Allow);
  gate_.Open();
  EXPECT_EQ(fake_->AnswerTo(other, kAnswerLimit), GuardAnswer::Allow);
}

TEST_F(BlockingGuardTest, ARequestWithoutAVerdictByTheDeadlineIsAllowedAndALateFindReported) {
  GuardSettings settings;
  settings.deadline = 200ms;
  StartGuard(settings);
  HoldChecksAtGate();
  guard_->Start();
  const auto listed = File(kListed, 2);
  const uint64_t request = Ask(listed);
  // Held at the gate until the test opens it: only the deadline can answer.
  EXPECT_EQ(fake_->AnswerTo(request, kAnswerLimit), GuardAnswer::Allow);
  auto notes = NotesUntil(GuardNote::Kind::AllowedUnjudged);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.front().unjudged, Unjudged::NoVerdictInTime);
  EXPECT_EQ(notes.front().path, "/home/user/program2");

  gate_.Open();
  notes = NotesUntil(GuardNote::Kind::FoundAfterAllowed);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().kind, GuardNote::Kind::FoundAfterAllowed);
  EXPECT_EQ(notes.back().threatName, "Trojan.Kx.Listed");
  EXPECT_NE(notes.back().request, nullptr);
}

TEST_F(BlockingGuardTest, WhenTheCheckersCannotKeepUpRequestsAreAllowedAtOnce) {
  struct Limit {
    const char* name;
    GuardSettings settings;
    /// The first request is let go at its deadline before the next is asked.
    bool firstLetGo;
    Unjudged expected;
  };
  GuardSettings stalled;
  stalled.deadline = 100ms;
  stalled.maxCheckers = 1;
  GuardSettings crowded;
  crowded.maxWaiting = 1;
  crowded.maxCheckers = 1;
  for (const Limit& limit :
       {Limit{"the one checker is stuck past the deadline", stalled, true, Unjudged::ChecksStalled},
        Limit{"more requests wait than the guard takes", crowded, false, Unjudged::Overloaded}}) {
    SCOPED_TRACE(limit.name);
    fake_ = std::make_shared<FakeExecGuard>();
    StartGuard(limit.settings);
    // A read that does not end, as on a file system whose server stopped.
    Gate neverEnding;
    guard_->SetJudgeForTesting([&neverEnding](platform::ExecGuard&, platform::GuardRequest&, const ListedThreats&,
                                              const std::function<bool()>&) {
      neverEnding.Pass();
      return GuardVerdict{};
    });
    guard_->Start();
    const uint64_t first = Ask(File(kClean, 1));
    ASSERT_TRUE(neverEnding.Reached(1));
    if (limit.firstLetGo) {
      EXPECT_EQ(fake_->AnswerTo(first, kAnswerLimit), GuardAnswer::Allow);
      // Its checker took it a moment after it came: past one more deadline, surely stuck.
      std::this_thread::sleep_for(limit.settings.deadline);
    }
    EXPECT_EQ(fake_->AnswerTo(Ask(File(kClean, 2)), kAnswerLimit), GuardAnswer::Allow);
    const auto second = [&](const GuardNote& note) {
      return note.unjudged == limit.expected && note.path.ends_with("2");
    };
    const auto notes = NotesUntil(second);
    EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), second));
    neverEnding.Open();
    guard_.reset();
  }
}

TEST_F(BlockingGuardTest, ARequestLetGoForWantOfRoomIsCheckedAfterwards) {
  GuardSettings settings;
  settings.maxWaiting = 1;
  settings.maxCheckers = 1;
  StartGuard(settings);
  HoldChecksAtGate();
  guard_->Start();
  const uint64_t first = Ask(File(kClean, 1));
  ASSERT_TRUE(gate_.Reached(1));
  // No room: let go at once, as the guard must never hold the machine up.
  EXPECT_EQ(fake_->AnswerTo(Ask(File(kListed, 2)), kAnswerLimit), GuardAnswer::Allow);
  gate_.Open();
  EXPECT_EQ(fake_->AnswerTo(first, kAnswerLimit), GuardAnswer::Allow);
  const auto notes = NotesUntil(GuardNote::Kind::FoundAfterAllowed);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().kind, GuardNote::Kind::FoundAfterAllowed);
  EXPECT_EQ(notes.back().unjudged, Unjudged::Overloaded);
  EXPECT_EQ(notes.back().path, "/home/user/program2");
  EXPECT_NE(notes.back().request, nullptr);
}

TEST_F(BlockingGuardTest, ACheckThatFailsInsideAllowsTheRequest) {
  StartGuard();
  guard_->SetJudgeForTesting(
      [](platform::ExecGuard&, platform::GuardRequest&, const ListedThreats&,
         const std::function<bool()>&) -> GuardVerdict { throw std::runtime_error("no memory left"); });
  guard_->Start();
  EXPECT_EQ(fake_->AnswerTo(Ask(File(kListed, 1)), kAnswerLimit), GuardAnswer::Allow);
  const auto notes = NotesUntil(GuardNote::Kind::AllowedUnjudged);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.front().unjudged, Unjudged::InternalError);
  EXPECT_EQ(notes.front().failureText, "no memory left");
}

TEST_F(BlockingGuardTest, StoppingAllowsWhatWaitsAndClosesTheChannel) {
  StartGuard();
  HoldChecksAtGate();
  guard_->Start();
  const uint64_t request = Ask(File(kListed, 1));
  ASSERT_TRUE(gate_.Reached(1));
  std::thread stopping([&] { guard_->Stop(); });
  EXPECT_EQ(fake_->AnswerTo(request, kAnswerLimit), GuardAnswer::Allow);
  gate_.Open();
  stopping.join();
}

TEST_F(BlockingGuardTest, AFailingChannelAllowsWhatWaitsAndSaysSo) {
  StartGuard();
  HoldChecksAtGate();
  guard_->Start();
  const uint64_t request = Ask(File(kListed, 1));
  ASSERT_TRUE(gate_.Reached(1));
  fake_->FailNextWait(base::Error::Runtime(base::errc::PathFileAccessError));
  EXPECT_EQ(fake_->AnswerTo(request, kAnswerLimit), GuardAnswer::Allow);
  const auto notes = NotesUntil(GuardNote::Kind::GuardFailed);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes.back().kind, GuardNote::Kind::GuardFailed);
}

TEST_F(BlockingGuardTest, ANewListForgetsTheCleanVerdictsTheSystemKept) {
  StartGuard();
  guard_->Start();
  const auto program = File(kClean, 1);
  EXPECT_EQ(fake_->AnswerTo(Ask(program), kAnswerLimit), GuardAnswer::Allow);
  EXPECT_TRUE(fake_->Remembers(*program));

  // `sig add` of the program that was clean so far.
  ASSERT_TRUE(machine_.files().CreateFolder("C:\\Next").ok());
  auto store =
      std::make_shared<signatures::ModSignature>(machine_.files(), machine_.system(), "C:\\Next\\Signature.ZEQGuard");
  ASSERT_TRUE(store->AppendSignature("Trojan.Kx.Now", "", signatures::FingerprintOfHead(Program(kClean))).ok());
  guard_->SetListed(std::make_shared<ListedThreats>(store));
  EXPECT_FALSE(fake_->Remembers(*program));
  EXPECT_EQ(fake_->AnswerTo(Ask(program), kAnswerLimit), GuardAnswer::Deny);
}

}  // namespace
}  // namespace protection::guard_threads_test
