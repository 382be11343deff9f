// The guard that blocks a listed program before it runs: it reads the system's
// permission requests, has them judged by checker threads, answers every request within
// a deadline, and tells its owner what it blocked.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ExecGuard.h"
#include "protection/engine/GuardJudge.h"
#include "protection/engine/ListedThreats.h"

namespace protection {

struct GuardSettings {
  /// Every request is answered within this time: a request whose verdict has not come
  /// by then is allowed.
  std::chrono::milliseconds deadline{1000};
  /// Checker threads at most. One is started for each request no free checker takes, so
  /// that a read that never ends (a network or user-space file system) stalls no more
  /// than one of them.
  size_t maxCheckers = 4;
  /// Requests waiting for a verdict at most; beyond, a request is allowed at once and
  /// checked afterwards, up to eight times as many (each waiting request holds a
  /// descriptor, and the kernel denies a request whose file it cannot open for us).
  size_t maxWaiting = 512;
};

/// What the guard tells its owner.
struct GuardNote {
  enum class Kind {
    /// A listed file's request was denied.
    Blocked,
    /// A request was allowed without a verdict (`unjudged` says why) and its file,
    /// checked afterwards, turned out listed: the program may run.
    FoundAfterAllowed,
    /// A request was allowed without a verdict on its content.
    AllowedUnjudged,
    /// Notes were dropped because the owner took none for a while (`count` of them).
    NotesDropped,
    /// The system's channel failed; the guard stopped and allowed what it held.
    GuardFailed,
  };
  Kind kind = Kind::AllowedUnjudged;
  platform::GuardAccess access = platform::GuardAccess::Execute;
  uint32_t processId = 0;
  /// The file's path as the system named it when the note was made.
  std::string path;
  std::string threatName;
  std::string fingerprint;
  /// Listed by a hash entry: the digest it lists.
  std::optional<platform::Digest> digest;
  platform::FileIdentity identity;
  Unjudged unjudged = Unjudged::None;
  std::string failureText;
  size_t count = 0;
  /// Blocked, FoundAfterAllowed: the request, which holds the file open, so that the
  /// response acts on the file that was judged.
  std::shared_ptr<platform::GuardRequest> request;
};

/// The state the guard's threads share (BlockingGuard.cpp).
struct GuardThreads;

/// Judges a request (JudgeRequest, unless a test replaces it).
using GuardJudgeFunction = std::function<GuardVerdict(platform::ExecGuard&, platform::GuardRequest&,
                                                      const ListedThreats&, const std::function<bool()>& current)>;

/// One thread waits for the system's requests and answers them; it never reads a file,
/// never waits for a checker and never takes a lock that a checker holds across a read,
/// so that nothing a request waits on can hold it up. Requests of this program itself
/// are allowed at once (its own reads and writes must never wait for it). The rest go
/// to the checkers, whose verdicts the waiting thread gives to the system; a request
/// without one by the deadline is allowed. When the guard stops (or is destroyed), the
/// waiting requests are allowed and the system's channel is closed, whatever a stuck
/// checker still reads.
class BlockingGuard {
 public:
  /// Takes the system's channel, guarding nothing yet (see Guard). `ownProcessId` is
  /// this program's.
  BlockingGuard(std::unique_ptr<platform::ExecGuard> kernel, uint32_t ownProcessId, GuardSettings settings = {});
  ~BlockingGuard();
  BlockingGuard(const BlockingGuard&) = delete;
  BlockingGuard& operator=(const BlockingGuard&) = delete;

  /// The threats to refuse from now on (none before the first call: every request is
  /// allowed and remembered). Every clean verdict the system keeps is forgotten, so
  /// that each file is judged against the new list.
  void SetListed(std::shared_ptr<const ListedThreats> listed);

  /// Guards one more mount or file system (see ExecGuard::Guard). Only once Start has
  /// run (75 before): a request nobody waits for holds its program until the guard is
  /// gone, and with it every program that opens a file there, this one too.
  base::Expected<void> Guard(std::string_view path, platform::GuardScope scope);

  /// Starts the waiting thread.
  void Start();
  /// Allows what waits, closes the channel and ends the waiting thread; checkers end
  /// when their current check does. Called by the destructor.
  void Stop();

  /// The notes made since the last call, waiting for one until `until`.
  std::vector<GuardNote> TakeNotes(std::chrono::steady_clock::time_point until);

  void SetJudgeForTesting(GuardJudgeFunction judge);

 private:
  std::shared_ptr<GuardThreads> state_;
  std::thread waiter_;
};

}  // namespace protection
