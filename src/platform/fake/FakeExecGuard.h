// Permission requests in memory: a test plays the programs that run and open files
// and the kernel that keeps clean verdicts, and reads the guard's answers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ExecGuard.h"

namespace platform::fake {

/// A file as requests show it. Tests may change it while the guard runs, through
/// FakeExecGuard::Change, which keeps the kernel's rules.
struct FakeGuardFile {
  std::string path;
  std::vector<uint8_t> content;
  bool regular = true;
  FileIdentity identity;
  bool onlyAdministratorsWrite = true;
  /// What HoldWriters gives for it (Held unless set).
  WriterHold hold = WriterHold::Held;
  /// While set, Facts fails with it.
  std::optional<base::Error> factsFailure;
  /// While set, every read through the request fails with it.
  std::optional<base::Error> readFailure;
  /// Runs before each read through a request's handle with the count of reads so far
  /// (0 for the first), outside the guard's lock: a test's writer, or a read that
  /// waits. It may call FakeExecGuard::Change.
  std::function<void(int readsBefore)> beforeRead;
  /// Runs before each Facts call likewise, with the count of calls so far.
  std::function<void(int callsBefore)> beforeFacts;
};

/// The kernel's rules as the guard relies on them: a request is raised for a file unless
/// its clean verdict is remembered; a remembered verdict is dropped when the file is
/// modified, and one kept by a hold (RememberUntil::WriterOpens) also when the file is
/// opened for writing, which lets go of its holds too. Requests are answered once;
/// ForgetAll drops every verdict and hold. All calls are safe from several threads.
class FakeExecGuard final : public platform::ExecGuard {
 public:
  FakeExecGuard() = default;
  ~FakeExecGuard() override;

  /// Accepts every path: requests come from the test (Ask), whatever is guarded.
  base::Expected<void> Guard(std::string_view path, GuardScope scope) override;
  base::Expected<std::vector<std::shared_ptr<GuardRequest>>> Wait(std::chrono::milliseconds timeout) override;
  void Wake() override;
  base::Expected<void> Answer(GuardRequest& request, GuardAnswer answer) override;
  WriterHold HoldWriters(GuardRequest& request) override;
  void ReleaseWriters(GuardRequest& request) override;
  base::Expected<void> RememberClean(GuardRequest& request, RememberUntil until) override;
  void Forget(GuardRequest& request) override;
  base::Expected<void> ForgetAll() override;

  // --- Playing the programs and the kernel ---

  /// A file that requests can name; the guard's test keeps the pointer to change it.
  std::shared_ptr<FakeGuardFile> AddFile(FakeGuardFile file);
  /// Process `processId` asks to run or open `file`: a request the next Wait gives,
  /// and its number; none when the file's clean verdict is remembered (the kernel lets
  /// the program go on at once).
  std::optional<uint64_t> Ask(GuardAccess access, uint32_t processId, const std::shared_ptr<FakeGuardFile>& file);
  /// The answer to request `number`, waiting for it up to `limit` of real time.
  std::optional<GuardAnswer> AnswerTo(uint64_t number, std::chrono::milliseconds limit);
  /// Changes the file (`change` runs under the guard's lock and may change any member):
  /// the kernel's modification, which drops the file's remembered verdict.
  void Change(FakeGuardFile& file, const std::function<void(FakeGuardFile&)>& change);
  /// A program opens the file for writing: holds on it are let go, and the verdicts
  /// they kept are dropped.
  void OpenForWriting(const FakeGuardFile& file);
  /// True while the file's clean verdict is remembered.
  bool Remembers(const FakeGuardFile& file);
  /// Holds kept now (by verdicts or judgments in progress).
  size_t HoldCount();
  /// While set, the next Wait fails with it (once).
  void FailNextWait(base::Error error);

 private:
  class Request;
  struct Verdict {
    RememberUntil until;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<GuardRequest>> queue_;
  std::map<uint64_t, std::optional<GuardAnswer>> answers_;
  std::map<std::pair<uint64_t, uint64_t>, Verdict> remembered_;
  // Requests whose hold is kept, by number; a hold that a writer broke is gone.
  std::map<uint64_t, FileIdentity> holds_;
  std::optional<base::Error> waitFailure_;
  uint64_t lastNumber_ = 0;
  bool woken_ = false;
};

}  // namespace platform::fake
