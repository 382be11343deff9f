// Processes from /proc: the Linux stand-in for Toolhelp and TerminateProcess.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/Processes.h"

namespace platform::posix {

/// The walk reads /proc/<id>/stat for each numeric entry of /proc, in that folder's
/// order (ascending ids); zombies, which no longer run, are left out. The executable
/// name is the base name of /proc/<id>/exe, else of the command line's first word,
/// else the kernel's short name (kernel threads); the image is the file that link
/// leads to. The link's text is given as the kernel gives it: for an executable that
/// was deleted or replaced since it started, its old name and " (deleted)", which is
/// no name of that file (ProcessHandle::RunsFile and ReadImageAt go by the file). The base priority maps the nice
/// value onto Windows' classes (see ProcessEntry). Terminate sends SIGKILL; ids 0
/// and above INT_MAX, which kill(2) would read as process groups, are refused (53).
/// An open process is a pidfd where the kernel has them (5.3 on), so that a signal
/// never reaches a later process with the same id; a path or module list read from
/// /proc counts only when the process is still the one opened after the read. Modules
/// are the executable and the files mapped into the process (those deleted or replaced
/// since they were mapped left out). Threads are the entries
/// of /proc/<id>/task. No thread is suspended: stopping one would stop its whole
/// process (SIGSTOP), which its parent sees, and no count would tell a later SIGCONT
/// from waking a process its owner had stopped.
///
/// WatchSnapshot keeps what it read of each process between calls. A process is known
/// by its id and the inode number that /proc's listing gives its folder: the kernel
/// makes a new one for each process, so an id taken over by a new process reads as new.
/// A known process can still run another program (exec) under its id, even one of the
/// same name: the file its executable link leads to is looked at again at every call
/// while the process is young (most programs that exec do so at once), and once a
/// second later on; another file reads the process anew. A hidden entry (a zombie, or a
/// process that could not be read) is read again as often. The listing of /proc itself
/// is the dearest part; it is skipped while /proc/loadavg shows that no task has been
/// created (the last id given is the same) and none reaped (the count of tasks is the
/// same) since the last one, for up to a second.
class Processes final : public platform::Processes {
 public:
  Processes() = default;
  ~Processes() override;
  Processes(const Processes&) = delete;
  Processes& operator=(const Processes&) = delete;

  base::Expected<std::vector<ProcessEntry>> Snapshot() override;
  base::Expected<std::vector<ProcessEntry>> WatchSnapshot() override;
  base::Expected<std::string> MainExecutablePath(uint32_t id) override;
  base::Expected<void> Terminate(uint32_t id, uint32_t exitCode) override;
  uint32_t CurrentProcessId() override;
  base::Expected<std::vector<uint32_t>> ProcessIds() override;
  base::Expected<std::unique_ptr<ProcessHandle>> OpenProcess(uint32_t id, ProcessAccess access) override;
  base::Expected<std::vector<ThreadEntry>> ThreadsOf(uint32_t processId) override;
  base::Expected<uint32_t> SuspendThread(uint32_t threadId) override;
  base::Expected<uint32_t> ResumeThread(uint32_t threadId) override;
  /// No process is ever stopped: SuspendThread and ResumeThread refuse (75).
  bool SuspendsThreads() const override { return false; }
  /// Owners are uids, as decimal texts; an account's domain is the host's name.
  base::Expected<std::vector<ProcessOwner>> ProcessOwners() override;
  base::Expected<AccountName> LookupAccount(std::string_view securityId) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Known {
    uint64_t inode = 0;
    ProcessEntry entry;
    /// Not listed: a zombie, or a process that could not be read (it ended).
    bool hidden = false;
    /// The name is the executable link's, which an exec changes.
    bool nameFromLink = false;
    /// When the process started (when it was first seen, if that cannot be read).
    Clock::time_point started;
    Clock::time_point lastChecked;
    uint64_t seenInCall = 0;
  };
  Known ReadKnown(uint32_t id, uint64_t inode, Clock::time_point now);
  /// Reads a known process again when it may have run another program since.
  void Recheck(uint32_t id, Known& known, Clock::time_point now);

  std::mutex watchMutex_;
  std::unordered_map<uint32_t, Known> known_;
  /// The ids of the latest listing of /proc, in its order.
  std::vector<uint32_t> listed_;
  /// /proc/loadavg's last id given and count of tasks at that listing.
  std::optional<std::pair<long long, long long>> listedTasks_;
  Clock::time_point listedAt_;
  int loadavg_ = -1;
  uint64_t watchCalls_ = 0;
};

}  // namespace platform::posix
