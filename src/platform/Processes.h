// Running processes: the process walk, the id list, open processes (main executable,
// modules, ending), and the threads of a process with their suspension.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "platform/Files.h"

namespace platform {

/// One entry of the process walk, with the facts a Toolhelp process record gives.
struct ProcessEntry {
  uint32_t id = 0;
  uint32_t parentId = 0;
  uint32_t threadCount = 0;
  /// The scheduling base priority, in Windows' scale (4 idle, 6 below normal,
  /// 8 normal, 10 above normal, 13 high, 24 real time).
  int32_t basePriority = 8;
  /// The executable's file name without its folder ("notepad.exe"), UTF-8.
  std::string exeName;
  /// The file the process executes, where the walk reads it (Linux, where a process
  /// can run another program under its id); all zero elsewhere.
  FileIdentity image;
  /// When the process was created, in the system's own units (Windows: 100 ns since
  /// 1601; Linux: clock ticks since boot), where the walk reads it; 0 elsewhere. With
  /// the id it tells a process from a later one that was given the same id.
  uint64_t started = 0;
  friend bool operator==(const ProcessEntry&, const ProcessEntry&) = default;
};

/// Windows' priority classes, by the numbers the system gives them.
namespace priority {
inline constexpr uint32_t Normal = 0x20;
inline constexpr uint32_t Idle = 0x40;
inline constexpr uint32_t High = 0x80;
inline constexpr uint32_t Realtime = 0x100;
inline constexpr uint32_t BelowNormal = 0x4000;
inline constexpr uint32_t AboveNormal = 0x8000;
}  // namespace priority

/// A process and the account it runs under, as the system's session list gives them.
struct ProcessOwner {
  uint32_t processId = 0;
  /// The account's security id in text form ("S-1-5-18" on Windows, the uid on
  /// Linux); empty when the system names none.
  std::string securityId;
  friend bool operator==(const ProcessOwner&, const ProcessOwner&) = default;
};

/// An account's name and the domain (on Linux and for local accounts: the computer)
/// that holds it.
struct AccountName {
  std::string domain;
  std::string name;
  friend bool operator==(const AccountName&, const AccountName&) = default;
};

/// One thread of the thread walk.
struct ThreadEntry {
  uint32_t id = 0;
  uint32_t ownerId = 0;
  friend bool operator==(const ThreadEntry&, const ThreadEntry&) = default;
};

/// What the process manager's list shows of an open process, read together.
struct ProcessListFacts {
  /// As ProcessHandle::MainImagePath gives it.
  std::string imagePath;
  /// priority:: values; none when the class cannot be read.
  std::optional<uint32_t> priorityClass;
  /// The working set in bytes; none when it cannot be read, the handle having no
  /// ReadMemory access included.
  std::optional<uint64_t> workingSet;
};

/// What an open process may be used for; combine with |.
enum class ProcessAccess : uint32_t {
  /// Reading its main executable's path.
  Query = 1,
  /// Listing its modules (needs more rights than Query on Windows).
  ReadModules = 2,
  /// Ending it.
  Terminate = 4,
  /// Reading its memory counters (the working set).
  ReadMemory = 8,
};
constexpr ProcessAccess operator|(ProcessAccess a, ProcessAccess b) {
  return static_cast<ProcessAccess>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasAccess(ProcessAccess granted, ProcessAccess wanted) {
  return (static_cast<uint32_t>(granted) & static_cast<uint32_t>(wanted)) == static_cast<uint32_t>(wanted);
}

/// A process held open: every call acts on the process that was opened, never on a
/// later one that reuses its id. A call the handle was not opened for fails (70); a
/// call after the process has ended fails (53).
class ProcessHandle {
 public:
  virtual ~ProcessHandle() = default;
  virtual uint32_t Id() const = 0;
  /// The full path of the main executable, at whatever length it has (UTF-8).
  virtual base::Expected<std::string> MainImagePath() = 0;
  /// The paths of the process's modules, the main executable first, each once. On
  /// Windows the loader's module list; on Linux the executable and then the files
  /// mapped into the process (/proc/<id>/maps), in address order. Fails (70) where
  /// the list cannot be read (on Windows a 64-bit process seen from a 32-bit one).
  virtual base::Expected<std::vector<std::string>> ModulePaths() = 0;
  /// The file the process executes, as FolderHandle and FileHandle identify files.
  /// Linux: the file /proc/<id>/exe leads to, even when it has been deleted or its name
  /// given to another file since the program started. Windows: the file at its image
  /// path (a running image can be neither replaced nor deleted there). Needs Query.
  virtual base::Expected<FileIdentity> ImageIdentity() = 0;
  /// True when the process executes the file at `path` now: the entry at `path` (a
  /// link there not followed) is the file ImageIdentity names. A path where nothing
  /// is, or another file, gives false; a deleted or replaced executable runs no path.
  /// Needs Query.
  virtual base::Expected<bool> RunsFile(std::string_view path) = 0;
  /// Reads the executable file the process runs like Files::ReadAt, through the
  /// process and not through a name: the file ImageIdentity names, also after it was
  /// deleted or replaced on Linux. Needs Query.
  virtual base::Expected<size_t> ReadImageAt(uint64_t offset, std::span<uint8_t> buffer) = 0;
  /// The size in bytes of the file ReadImageAt reads. Needs Query.
  virtual base::Expected<uint64_t> ImageSize() = 0;
  /// Ends the process with `exitCode` (Linux: SIGKILL, the code cannot be chosen) and
  /// waits up to five seconds until it has ended, so that its image is free. Succeeds
  /// only when the process is gone then; one that still runs (it ignores the signal,
  /// as a pid namespace's first process does) fails (75), like any other failure.
  virtual base::Expected<void> Terminate(uint32_t exitCode) = 0;
  /// The bytes of the process's memory now resident (its working set). Needs
  /// ReadMemory access on Windows; on Linux the resident pages of /proc/<id>/statm.
  virtual base::Expected<uint64_t> WorkingSetSize() = 0;
  /// The priority class (priority:: values). Needs Query access. On Linux the nice
  /// value and the scheduling policy mapped as ProcessEntry's base priority is.
  virtual base::Expected<uint32_t> PriorityClass() = 0;
  /// MainImagePath, PriorityClass and WorkingSetSize at once, for a list that shows all
  /// three of many processes: fails as MainImagePath does, and the other two are none
  /// when they cannot be read. Linux reads each status file once and looks once
  /// whether the process has ended; Windows asks that once too.
  virtual base::Expected<ProcessListFacts> ListFacts() {
    auto path = MainImagePath();
    if (!path) return path.error();
    ProcessListFacts facts{std::move(*path), {}, {}};
    if (auto priorityClass = PriorityClass()) facts.priorityClass = *priorityClass;
    if (auto workingSet = WorkingSetSize()) facts.workingSet = *workingSet;
    return facts;
  }
};

/// Failures are base::Error values: 53 for a process that does not exist (or has
/// ended), 70 when access is refused, 75 for anything else.
class Processes {
 public:
  virtual ~Processes() = default;

  /// Every running process, in the system's order. Fails only when the system gives
  /// no list at all; a process that ends while the list is made is left out.
  virtual base::Expected<std::vector<ProcessEntry>> Snapshot() = 0;

  /// The running processes for a caller that asks again and again (the watch's tick):
  /// ids and executable names as Snapshot gives them, and when each process started
  /// (where the system says), the other fields as they were when each process was
  /// first seen. Taken the cheapest way the system has: on Windows one
  /// NtQuerySystemInformation call (Toolhelp's walk costs ten times more under Wine);
  /// where reading every process is dear (Linux's /proc), only processes that are new
  /// or may have started another program since the last call are read again.
  virtual base::Expected<std::vector<ProcessEntry>> WatchSnapshot() { return Snapshot(); }

  /// The full path of the process's main executable, UTF-8. Fails when the process
  /// is gone or access is refused; on Linux also for kernel threads, which have none.
  virtual base::Expected<std::string> MainExecutablePath(uint32_t id) = 0;

  /// Opens the process for termination, ends it with `exitCode` and releases it.
  /// Waits (up to five seconds) until the process has ended, so that its executable
  /// is no longer held when this returns. A refusal (access, a process that is already
  /// gone) is an Error, and so is a process that still runs after the wait (75). On
  /// Linux the exit code cannot be chosen: the process is killed with SIGKILL.
  virtual base::Expected<void> Terminate(uint32_t id, uint32_t exitCode) = 0;

  /// The id of the calling process, which callers take care not to end.
  virtual uint32_t CurrentProcessId() = 0;

  /// The ids of all processes, in the system's order (EnumProcesses on Windows, which
  /// lists the idle process as 0; /proc on Linux). Memory grows with the number of
  /// processes: no list is ever cut short. Fails only when the system gives none.
  virtual base::Expected<std::vector<uint32_t>> ProcessIds() = 0;

  /// Opens a process for `access`. Fails (53) for a process that does not exist, id 0
  /// included, and (70) when access is refused.
  virtual base::Expected<std::unique_ptr<ProcessHandle>> OpenProcess(uint32_t id, ProcessAccess access) = 0;

  /// The threads that the process owns at the moment of the call (an empty list for
  /// a process that is gone).
  virtual base::Expected<std::vector<ThreadEntry>> ThreadsOf(uint32_t processId) = 0;
  /// The threads of each of these processes, from one listing of the system's threads
  /// where the system gives one (Windows), so that the list of many processes costs
  /// what the list of one does; elsewhere ThreadsOf for each. A process that is gone
  /// has none. Fails only when the system gives no listing.
  virtual base::Expected<std::vector<ThreadEntry>> ThreadsOfProcesses(std::span<const uint32_t> processIds) {
    std::vector<ThreadEntry> threads;
    for (uint32_t id : processIds) {
      auto owned = ThreadsOf(id);
      if (!owned) return owned.error();
      threads.insert(threads.end(), owned->begin(), owned->end());
    }
    return threads;
  }

  /// Suspends a thread once more and gives its suspend count before the call. Fails
  /// (53) for an id that names no thread. A thread of the calling process is refused
  /// (70): the program never freezes itself. Where threads are not suspended (see
  /// SuspendsThreads) every call fails (75) and changes nothing.
  virtual base::Expected<uint32_t> SuspendThread(uint32_t threadId) = 0;
  /// Resumes a thread once and gives its suspend count before the call (0: it was
  /// not suspended and nothing changed). Fails (75) where threads are not suspended.
  virtual base::Expected<uint32_t> ResumeThread(uint32_t threadId) = 0;
  /// True where threads are suspended, each with a count of its own (Windows, the
  /// fake). Linux has no such counts: stopping a process there (SIGSTOP) stops all of
  /// it, is seen by its parent (a shell reports the job as stopped), and a later
  /// SIGCONT would also wake a process its owner had stopped; so no process is ever
  /// stopped on Linux, and SuspendThread and ResumeThread refuse.
  virtual bool SuspendsThreads() const = 0;

  /// Every process of the system with its owner's security id, in the system's order
  /// (on Windows the terminal-services process list; on Linux the owner of each
  /// /proc/<id>). Fails when the system gives no list.
  virtual base::Expected<std::vector<ProcessOwner>> ProcessOwners() = 0;
  /// The account that a security id of ProcessOwners names. Fails (53) for an id no
  /// account has, (52) for text that is no security id. On Linux a uid without a
  /// name is named by its number, as ps names it.
  virtual base::Expected<AccountName> LookupAccount(std::string_view securityId) = 0;
};

}  // namespace platform
