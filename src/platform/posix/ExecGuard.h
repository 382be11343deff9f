// The Linux guard: fanotify permission events for running and opening files, ignore
// marks as the kernel's memory of clean files, and read leases that hold writers.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <sys/types.h>

#include "platform/ExecGuard.h"
#include "platform/posix/Descriptor.h"

namespace platform::posix {

/// One fanotify group of the content class (FAN_OPEN_EXEC_PERM and FAN_OPEN_PERM on
/// the guarded mounts or file systems), with an unlimited queue and unlimited marks;
/// event files are opened read-only and non-blocking, so that a FIFO's request never
/// waits for a writer. A clean verdict is an ignore mark on the file's inode for both
/// events, which the kernel drops on the file's next modification.
///
/// A hold is a read lease on the request's descriptor: the kernel refuses it while the
/// file is open for writing, and an open for writing afterwards (which also covers
/// writes through a shared mapping, which drop no ignore mark) waits until the lease
/// is let go. The lease's break signal is a real-time signal directed at the waiting
/// thread, which blocks it and reads it through a signalfd: it drops the file's ignore
/// mark, then lets the lease go. Holds need the kernel to keep the owner set before
/// the lease (checked once on a memfd); the guard keeps at most half of the
/// descriptors the process may open, less a reserve, so that the kernel can always
/// open the next event's file (a request whose file cannot be opened is denied by the
/// kernel). An ignore mark keeps its inode in memory: past a number of remembered
/// verdicts that grows with the machine's memory (RAM / 64 KiB, between 16,384 and
/// 262,144), every verdict is forgotten and remembering starts again.
class ExecGuard final : public platform::ExecGuard {
 public:
  /// Opens the fanotify group. Fails (70) without CAP_SYS_ADMIN (an unprivileged user,
  /// most containers), (75) where the kernel has no fanotify permission events.
  static base::Expected<std::unique_ptr<ExecGuard>> Open();

  ~ExecGuard() override;
  ExecGuard(const ExecGuard&) = delete;
  ExecGuard& operator=(const ExecGuard&) = delete;

  base::Expected<void> Guard(std::string_view path, GuardScope scope) override;
  base::Expected<std::vector<std::shared_ptr<GuardRequest>>> Wait(std::chrono::milliseconds timeout) override;
  void Wake() override;
  base::Expected<void> Answer(GuardRequest& request, GuardAnswer answer) override;
  WriterHold HoldWriters(GuardRequest& request) override;
  void ReleaseWriters(GuardRequest& request) override;
  base::Expected<void> RememberClean(GuardRequest& request, RememberUntil until) override;
  void Forget(GuardRequest& request) override;
  base::Expected<void> ForgetAll() override;

  /// Holds kept now, by remembered verdicts or judgments in progress.
  size_t HoldCountForTesting();

 private:
  struct Hold {
    std::shared_ptr<GuardRequest> request;
    bool remembered = false;
    /// Its place in holdOrder_.
    std::list<int>::iterator order;
  };

  ExecGuard(int group, int wake, size_t maxHolds, size_t maxRemembered);
  // Counts a verdict about to be remembered; forgets them all first when there is no
  // more room.
  void MakeRoomToRemember();
  void ServeSignals();
  // With holdsMutex_ held: drops the hold on descriptor `fd` (its ignore mark first,
  // when it keeps one, so that a waiting writer goes on only once it is gone).
  void DropHoldLocked(int fd);
  void DropAllHoldsLocked();

  Descriptor group_;
  Descriptor wake_;
  Descriptor signals_{-1};
  std::atomic<pid_t> waiter_{0};
  size_t maxHolds_;
  size_t maxRemembered_;
  std::atomic<size_t> remembered_{0};
  std::mutex holdsMutex_;
  std::unordered_map<int, Hold> holds_;
  /// Descriptors of the holds, oldest first.
  std::list<int> holdOrder_;
};

}  // namespace platform::posix
