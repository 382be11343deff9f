// Permission requests to run or open files, held by the system until the guard
// answers them: the way to refuse a listed program before a single instruction of it
// runs, and the system-side memory of files already found clean.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "platform/Files.h"

namespace platform {

/// What the requesting program is about to do with the file.
enum class GuardAccess {
  /// Run it as a program (the program file itself, or its loader).
  Execute,
  /// Open it (a library the loader maps, a script an interpreter reads, any read).
  Open,
};

enum class GuardAnswer { Allow, Deny };

/// How much of the machine a mark covers.
enum class GuardScope {
  /// The mount that holds the path (as the user named it).
  Mount,
  /// The whole file system that holds the path, through every mount of it.
  FileSystem,
};

/// The facts of a requested file, read through the descriptor the request holds.
struct GuardFileFacts {
  /// A regular file (not a folder, device, pipe or socket).
  bool regular = false;
  uint64_t size = 0;
  FileIdentity identity;
  /// Only the system's administrators may change its content (Linux: owned by root,
  /// with no write permission for its group or others).
  bool onlyAdministratorsWrite = false;
  friend bool operator==(const GuardFileFacts&, const GuardFileFacts&) = default;
};

/// What HoldWriters achieved.
enum class WriterHold {
  /// Nobody has the file open for writing, and whoever opens it for writing from now
  /// on waits until the guard lets go of it (which it does at once, after forgetting
  /// the file's clean verdict).
  Held,
  /// The file is open for writing now.
  WriterPresent,
  /// The file system or the system cannot hold writers, or the guard has no room.
  Unavailable,
};

/// How long the system keeps a clean verdict (see ExecGuard::RememberClean).
enum class RememberUntil {
  /// Until the file is written, truncated or extended through any call.
  Modified,
  /// Until the file is modified or anyone opens it for writing: needs the hold of
  /// HoldWriters, which the verdict keeps.
  WriterOpens,
};

/// One request the system holds until it is answered, or until the guard closes (the
/// system then allows it). Its file stays open while the request object lives.
class GuardRequest {
 public:
  virtual ~GuardRequest() = default;
  virtual GuardAccess Access() const = 0;
  /// The process that asked (its process id, not a thread's).
  virtual uint32_t ProcessId() const = 0;
  /// The requested file, opened by the system for the guard: reading it raises no
  /// request and reaches this file whatever happens to its name.
  virtual FileHandle& File() = 0;
  /// The file's facts now. Fails when the system cannot give them.
  virtual base::Expected<GuardFileFacts> Facts() = 0;
  /// The file's path as the system names it now: for reports only, since the name may
  /// have changed since (Linux adds " (deleted)" to a removed file's last name). Never
  /// fails: an empty text when there is none.
  virtual std::string Path() = 0;
};

/// The system's permission requests. One thread reads and answers (Wait, Answer); the
/// others may judge at the same time (HoldWriters, RememberClean, Forget, ReleaseWriters,
/// Wake). A request not answered is allowed by the system when the guard is destroyed.
class ExecGuard {
 public:
  virtual ~ExecGuard() = default;

  /// Requests to run or open files on the mount (or file system) that holds `path`
  /// from now on. A path on no file system that can be guarded fails (75), without
  /// rights 70. Guarding one file system twice is no failure.
  virtual base::Expected<void> Guard(std::string_view path, GuardScope scope) = 0;

  /// Waits up to `timeout` for requests, or until Wake is called, and gives those that
  /// came (none when the time ran out). Called by the one thread that answers; that
  /// thread also lets writers go on while it waits (see HoldWriters). Fails only when
  /// the system's channel fails.
  virtual base::Expected<std::vector<std::shared_ptr<GuardRequest>>> Wait(std::chrono::milliseconds timeout) = 0;

  /// Makes the Wait in progress (or the next) return at once. Any thread.
  virtual void Wake() = 0;

  /// Answers a request of this guard; the program goes on (Allow) or its call fails
  /// (Deny: "Operation not permitted"). Only the thread that waits; once per request.
  virtual base::Expected<void> Answer(GuardRequest& request, GuardAnswer answer) = 0;

  /// Holds writers of the request's file while it is judged (see WriterHold). Fails as
  /// Unavailable before the first Wait, whose thread is the one that lets writers go.
  virtual WriterHold HoldWriters(GuardRequest& request) = 0;
  /// Lets go of a hold that no remembered verdict keeps.
  virtual void ReleaseWriters(GuardRequest& request) = 0;

  /// Asks the system to raise no more requests for the request's file until `until`
  /// (its clean verdict, kept by the system). WriterOpens keeps the request's hold and
  /// fails when a writer came since HoldWriters (the hold is gone then). When the
  /// guard keeps as many holds as it has room for, the oldest is forgotten first.
  /// Fails when the system refuses.
  virtual base::Expected<void> RememberClean(GuardRequest& request, RememberUntil until) = 0;

  /// Forgets the request's file's clean verdict (and the hold that kept it).
  virtual void Forget(GuardRequest& request) = 0;

  /// Forgets every clean verdict and lets go of every hold: the next run or open of
  /// any file raises a request again.
  virtual base::Expected<void> ForgetAll() = 0;
};

}  // namespace platform
