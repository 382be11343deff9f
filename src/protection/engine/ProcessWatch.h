// Watching running programs: the full pass over every process when protection comes
// on, and the watch pass that examines each newly started process.
#pragma once

#include <cstdint>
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
  ProcessWatch(platform::Platform& platform, ProtectionHost& host, ThreatResponse& response);

  /// The full pass: the count of what was looked at starts from 0; every process of a
  /// fresh snapshot counts once, and each whose path is a drive path of an existing
  /// file or folder is checked (CheckRunningFile, which counts it again).
  void Check_activitiproc();

  /// One watch pass: a process snapshot (its first entry skipped); the first pass after
  /// Reset only records the names; later ones, while protection is on, examine every
  /// process whose name is new (one more occurrence than the pass before, ignoring
  /// letter case), or that runs another file under its id than at the pass before
  /// (where the walk knows files), and whose name does not contain "svchost.exe", in
  /// snapshot order. A snapshot that fails changes nothing.
  void WatchProcesses();

  /// Suspends the process where the system suspends threads (never on Linux: there it
  /// runs on while it is checked), checks its files (CheckModulesOfProcess) and resumes
  /// exactly the threads it suspended, unless the process was found running a threat:
  /// ended, or left suspended when it could not be ended. Pid 0 and the calling
  /// program are never examined. True when a threat was dealt with.
  bool ExamineNewProcess(const WatchEntry& entry);

  /// Rebuilds the module list: for each process whose modules can be read, its main
  /// executable's path unchanged, then each further module not listed yet, with four
  /// leading spaces.
  void ListAllModules();
  /// True when a line from the second on, with its spaces trimmed, equals `path`.
  bool IsModuleListed(std::string_view path) const;

  /// Checks the files of a new process called `name`: its own executable first, read
  /// through the process (CheckRunningProcess), then the module list is rebuilt; when
  /// its own file was clean the check ends there, otherwise each line of the list whose
  /// file name equals `name` (ignoring letter case; line 0 included) is checked, each
  /// file once; a line that names no existing file (an indented module line) or a
  /// clean file ends the walk. True when a threat was dealt with (`processId` is then 0).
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
  Pass BeginPass() { return ++latestPass_; }
  bool Continuing(Pass pass) const { return pass == latestPass_ && host_.ProtectionOn(); }
  bool Examine(const WatchEntry& entry, Pass pass);
  /// `dealtWith`, when given, is set when a threat report was about the process
  /// `processId` itself (it was ended, or it runs a threat and could not be ended).
  bool CheckModules(std::string_view name, uint32_t& processId, Pass pass, bool* dealtWith);
  void AddModuleLine(std::string line);

  platform::Platform& platform_;
  ProtectionHost& host_;
  ThreatResponse& response_;
  ThreadControl threads_;
  std::vector<WatchEntry> processTable_;
  std::vector<std::string> currentNames_{std::string()};
  std::vector<std::string> previousNames_{std::string()};
  /// The file each process ran at the pass before, where the walk knows files.
  std::unordered_map<uint32_t, platform::FileIdentity> previousImages_;
  std::vector<std::string> moduleList_;
  std::unordered_set<std::string> listedModules_;
  bool recordOnly_ = true;
  Pass latestPass_ = 0;
};

}  // namespace protection
