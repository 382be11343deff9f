// Watching running programs: the full pass over every process when protection comes
// on, and the watch pass that examines each newly started process.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Platform.h"
#include "protection/engine/ProtectionHost.h"
#include "protection/engine/ThreadControl.h"
#include "protection/engine/ThreatResponse.h"

namespace protection {

/// One process of a watch pass.
struct WatchEntry {
  platform::ProcessEntry entry;
  /// The executable's name up to its first NUL.
  std::string name;
};

/// Every pass has its own snapshot and ends as soon as protection is off, the program
/// is ending (both through ProtectionHost::ProtectionOn) or a newer pass has begun,
/// which a pass re-checks between items; so a pass that yields never acts after a
/// switch or an exit chosen meanwhile.
class ProcessWatch {
 public:
  /// The time a pass that examines nothing may spend reading modules for the list
  /// (under Wine one process's modules take 10 to 35 ms, far more while a burst of
  /// programs loads the machine).
  static constexpr std::chrono::milliseconds kModuleBudget{25};
  /// Lists of a process's modules tried before it is left off the module list.
  static constexpr int kModuleTries = 3;

  ProcessWatch(platform::Platform& platform, ProtectionHost& host, ThreatResponse& response);

  /// The full pass: the count of what was looked at starts from 0; every process of a
  /// fresh snapshot counts once, and each whose path is a drive path of an existing
  /// file or folder is checked (CheckRunningFile, which counts it again).
  void Check_activitiproc();

  /// One watch pass: the cheap process snapshot (WatchSnapshot; its first entry
  /// skipped); the first pass after Reset only records what runs; later ones, while
  /// protection is on, examine every process that was not in the pass before, told by
  /// its id, when it started, the file it runs (where the walk knows it) and its name,
  /// so that a program that took an ended one's id, or that an exec put under a known
  /// id, is new; a second copy of a running program is new by its own id, and one that
  /// Wine listed without a name while it started is new again with its name. Processes
  /// whose name contains "svchost.exe" are never examined. All of the pass's new processes are
  /// suspended at once, from one listing of the threads, then examined in snapshot
  /// order, each resumed as its check ends; those left when the pass ends early are
  /// resumed then. The module list is built at most once in a pass (once more only
  /// when a threat was dealt with after it was built): for a check that needs it, with
  /// every process's modules; otherwise at the end of a pass that examined processes,
  /// from the modules read so far. Each process's modules are read once: the ones the
  /// list still lacks are read by the passes that examine nothing, each within
  /// kModuleBudget, so that while programs keep starting the checks keep the tick. A
  /// snapshot that fails changes nothing.
  void WatchProcesses();

  /// Suspends the process where the system suspends threads (never on Linux: there it
  /// runs on while it is checked), checks its files (CheckModulesOfProcess) and resumes
  /// exactly the threads it suspended, unless the process was found running a threat:
  /// ended, or left suspended when it could not be ended. Pid 0 and the calling
  /// program are never examined. True when a threat was dealt with.
  bool ExamineNewProcess(const WatchEntry& entry);

  /// Rebuilds the module list from every process's modules read now: for each process
  /// whose modules can be read, its main executable's path unchanged, then each
  /// further module not listed yet, with four leading spaces.
  void ListAllModules();
  /// True when a line from the second on, with its spaces trimmed, equals `path`.
  bool IsModuleListed(std::string_view path) const;

  /// Checks the files of a new process called `name`: its own executable first, read
  /// through the process (CheckRunningProcess); when that file was clean the check ends
  /// there, otherwise the module list is rebuilt and each line of it whose file name
  /// equals `name` (ignoring letter case; line 0 included) is checked, each file once;
  /// a line that names no existing file (an indented module line) or a clean file ends
  /// the walk. True when a threat was dealt with (`processId` is then 0).
  bool CheckModulesOfProcess(std::string_view name, uint32_t& processId);

  /// Forgets the names of earlier passes: the next pass only records.
  void Reset();

  const std::vector<WatchEntry>& ProcessTable() const { return processTable_; }
  /// The names of the latest pass at 1 to n (index 0 holds nothing).
  const std::vector<std::string>& CurrentNames() const { return currentNames_; }
  const std::vector<std::string>& PreviousNames() const { return previousNames_; }
  const std::vector<std::string>& ModuleList() const { return moduleList_; }
  ThreadControl& Threads() { return threads_; }

 private:
  using Pass = uint64_t;
  /// A process across passes: a later process given the same id started at another
  /// time, and one that an exec put under it runs another file or the same one under
  /// another name.
  struct Identity {
    uint32_t id = 0;
    uint64_t started = 0;
    platform::FileIdentity image;
    std::string name;
    friend bool operator==(const Identity&, const Identity&) = default;
  };
  struct IdentityHash {
    size_t operator()(const Identity& identity) const;
  };
  /// The lines of a module list and the paths listed from its second line on.
  struct ModuleLines {
    std::vector<std::string> lines;
    std::unordered_set<std::string> listed;
    void Add(const std::vector<std::string>& modules);
  };
  /// The module list one pass works with: built when a check first needs it.
  struct PassModules {
    ModuleLines list;
    bool built = false;
    /// A threat was dealt with after it was built: processes on it may have ended.
    bool stale = false;
  };
  /// What checking a process came to.
  struct Examination {
    bool threat = false;
    /// A threat report was about the examined process itself: it was ended, or it runs
    /// a threat and could not be ended.
    bool dealtWith = false;
  };
  using LinesSource = std::function<const std::vector<std::string>&()>;

  static Identity IdentityOf(const platform::ProcessEntry& entry) {
    return {entry.id, entry.started, entry.image, entry.exeName};
  }
  Pass BeginPass() { return ++latestPass_; }
  bool Continuing(Pass pass) const { return pass == latestPass_ && host_.ProtectionOn(); }
  /// Suspends the new processes, checks each and resumes what it suspended; publishes
  /// the module list when it examined any. `snapshot`, when given, is the pass's.
  bool ExamineAll(const std::vector<WatchEntry>& fresh, Pass pass, const std::vector<platform::ProcessEntry>* snapshot);
  Examination CheckModules(std::string_view name, uint32_t& processId, Pass pass, const LinesSource& lines);
  /// The module list of these processes from each one's modules as read the first time
  /// a list included it; of the processes not read yet, all when `budget` is none, else
  /// those the budget allows (the others are read by a later list). True when the list
  /// differs from the one published last.
  bool BuildModules(const std::vector<platform::ProcessEntry>& processes,
                    std::optional<std::chrono::milliseconds> budget, ModuleLines& list);
  /// True when one of these processes has modules not read yet (or to be tried again).
  /// Ended processes leave the list when it is next built.
  bool ModulesToRead(const std::vector<platform::ProcessEntry>& processes) const;
  void Publish(ModuleLines lines);

  platform::Platform& platform_;
  ProtectionHost& host_;
  ThreatResponse& response_;
  ThreadControl threads_;
  std::vector<WatchEntry> processTable_;
  std::vector<std::string> currentNames_{std::string()};
  std::vector<std::string> previousNames_{std::string()};
  /// The processes of the pass before.
  std::unordered_set<Identity, IdentityHash> known_;
  /// Each process's modules as read the first time a list included it; none where
  /// they could not be read (tried again a few times).
  struct ModulesRead {
    std::optional<std::vector<std::string>> paths;
    int tries = 0;
  };
  std::unordered_map<Identity, ModulesRead, IdentityHash> modulesRead_;
  /// A list was asked for (a process was examined): from then on, each pass that
  /// examines nothing reads within kModuleBudget what the list still lacks.
  bool listWanted_ = false;

  std::vector<std::string> moduleList_;
  std::unordered_set<std::string> listedModules_;
  bool recordOnly_ = true;
  Pass latestPass_ = 0;
};

}  // namespace protection
