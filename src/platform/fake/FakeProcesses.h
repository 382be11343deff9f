// A process table under the test's control: processes with threads, suspend counts
// and modules.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Processes.h"

namespace platform::fake {

class FakeFiles;

/// Processes are added by the test and listed in the order of their ids (new ids
/// grow by 4 from 1000, as Windows hands them out). While a process runs, its
/// executable in the attached FakeFiles (if any, and if the file exists) is held
/// open, as a running program's image is on Windows: it can be read, but not
/// deleted, replaced or renamed until every process running it has ended (or the test
/// lets it go, as Linux would). The process keeps a handle of that file: its image's
/// identity and content are the file's it started from, whatever happens to the name
/// later; a process whose file did not exist has no image to read. Each process
/// has its threads (ids from 0x10000 on, apart from process ids) with suspend counts as
/// Windows keeps them, and its modules: its executable, then any the test adds.
/// Handles refer to the process they opened; ids are reused only where the test says
/// (ReuseId). Each process's start time is a count of the processes started so far.
class FakeProcesses final : public platform::Processes {
 public:
  explicit FakeProcesses(FakeFiles* files = nullptr) : files_(files) {}
  ~FakeProcesses() override;
  FakeProcesses(const FakeProcesses&) = delete;
  FakeProcesses& operator=(const FakeProcesses&) = delete;

  base::Expected<std::vector<ProcessEntry>> Snapshot() override;
  base::Expected<std::string> MainExecutablePath(uint32_t id) override;
  base::Expected<void> Terminate(uint32_t id, uint32_t exitCode) override;
  uint32_t CurrentProcessId() override { return currentId_; }
  base::Expected<std::vector<uint32_t>> ProcessIds() override;
  base::Expected<std::unique_ptr<ProcessHandle>> OpenProcess(uint32_t id, ProcessAccess access) override;
  base::Expected<std::vector<ThreadEntry>> ThreadsOf(uint32_t processId) override;
  base::Expected<uint32_t> SuspendThread(uint32_t threadId) override;
  base::Expected<uint32_t> ResumeThread(uint32_t threadId) override;
  bool SuspendsThreads() const override { return true; }
  base::Expected<std::vector<ProcessOwner>> ProcessOwners() override;
  base::Expected<AccountName> LookupAccount(std::string_view securityId) override;

  // --- Scripting -------------------------------------------------------------------

  struct Options {
    uint32_t parentId = 0;
    uint32_t threadCount = 1;
    int32_t basePriority = 8;
    /// A protected process: its path cannot be read and it cannot be ended (70).
    bool accessDenied = false;
    /// Its working set in bytes; none when its counters cannot be read (70).
    std::optional<uint64_t> workingSet = 4096;
    /// Its priority class (priority:: values).
    uint32_t priorityClass = priority::Normal;
    /// The security id of its owner; empty: absent from ProcessOwners.
    std::string ownerId;
    /// Does not end when ended, as a pid namespace's first process ignores SIGKILL
    /// sent from inside: Terminate fails (75) and it runs on.
    bool ignoresTermination = false;
  };

  /// Starts a process running the executable at `exePath` (a full path; its name
  /// after the last '\\' or '/' is the walk's executable name) and returns its id.
  uint32_t Start(std::string_view exePath, const Options& options);
  uint32_t Start(std::string_view exePath) { return Start(exePath, Options{}); }
  /// The id CurrentProcessId reports (not added to the table by itself).
  void SetCurrentProcessId(uint32_t id) { currentId_ = id; }
  /// Makes Snapshot fail (75) until called again with false.
  void SetSnapshotFails(bool fails) { snapshotFails_ = fails; }
  /// Names the account of a security id for LookupAccount (other ids fail, 53).
  void SetAccount(std::string securityId, AccountName account) {
    accounts_[std::move(securityId)] = std::move(account);
  }
  /// Makes ProcessOwners fail (75) until called again with false.
  void SetOwnersFail(bool fails) { ownersFail_ = fails; }
  /// Ends the process `id` and starts `exePath` under the same id, as Windows may
  /// give an ended process's id to the next one; false when `id` does not run.
  bool ReuseId(uint32_t id, std::string_view exePath, const Options& options);

  bool IsRunning(uint32_t id) const { return running_.count(id) != 0; }
  /// The exit code a process was ended with; none while it runs or if it never existed.
  std::optional<uint32_t> ExitCodeOf(uint32_t id) const;
  /// Number of processes running.
  size_t RunningCount() const { return running_.size(); }

  /// Lets the process's executable go, as Linux lets a running program's file be
  /// deleted or replaced: the file is no longer held for it, and the process runs on
  /// from the file it started with, whatever the test puts at its name afterwards.
  void LetImageGo(uint32_t id);

  /// A process still starting, as Wine shows one whose start has not finished: the walk
  /// gives it no name, its path reads empty and its image cannot be read (75), until
  /// called again with false.
  void SetStarting(uint32_t id, bool starting);

  /// The modules after the executable, in load order.
  void SetModules(uint32_t id, std::vector<std::string> modules);
  /// A process whose module list cannot be read while its main path can (what a
  /// 32-bit program sees of a 64-bit one).
  void SetModulesUnreadable(uint32_t id, bool unreadable);
  /// The ids of the process's threads, in creation order.
  std::vector<uint32_t> ThreadIdsOf(uint32_t id) const;
  /// A thread's suspend count; none for an unknown thread.
  std::optional<uint32_t> SuspendCountOf(uint32_t threadId) const;
  /// True when every thread of the running process is suspended.
  bool IsSuspended(uint32_t id) const;
  /// Adds a thread to a running process; its id.
  uint32_t AddThread(uint32_t id);
  /// Called at the start of each Snapshot and ProcessIds, before the list is made (a
  /// test starts or ends processes "between two ticks" here).
  std::function<void()> beforeListing;
  /// How many times ProcessIds, OpenProcess and Snapshot were called, and how many
  /// module lists were read (ProcessHandle::ModulePaths).
  int idListings = 0;
  int opens = 0;
  int snapshots = 0;
  /// How many times LookupAccount was called.
  int accountLookups = 0;
  int moduleReads = 0;

 private:
  struct Thread {
    uint32_t id = 0;
    uint32_t suspendCount = 0;
  };
  struct Process {
    ProcessEntry entry;
    std::string path;
    bool accessDenied = false;
    bool holdsLock = false;
    /// The file it runs, opened when it started; none when there was no such file.
    std::shared_ptr<FileHandle> image;
    std::vector<Thread> threads;
    std::vector<std::string> modules;
    bool modulesUnreadable = false;
    bool starting = false;
    Options options;
    /// Tells a process from a later one under the same id.
    uint64_t generation = 0;
  };
  friend class FakeProcessHandle;
  void StartAs(uint32_t id, std::string_view exePath, const Options& options);
  /// Lets go of the file at `path` unless another running process holds it.
  void ReleaseImage(const std::string& path);
  Thread* FindThread(uint32_t threadId, uint32_t* owner = nullptr);

  FakeFiles* files_;
  std::map<uint32_t, Process> running_;
  std::map<uint32_t, uint32_t> exitCodes_;
  uint32_t nextId_ = 1000;
  uint32_t nextThreadId_ = 0x10000;
  uint32_t currentId_ = 4;
  bool snapshotFails_ = false;
  bool ownersFail_ = false;
  uint64_t generations_ = 0;
  std::map<std::string, AccountName> accounts_;
};

}  // namespace platform::fake
