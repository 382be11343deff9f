// Watching running programs: the full pass and the watch pass.
#include "protection/engine/ProcessWatch.h"

#include <algorithm>
#include <unordered_map>

#include "base/Text.h"
#include "protection/engine/ProcessList.h"
#include "quarantine/engine/ModQuarantine.h"

namespace protection {
namespace {

std::string_view TrimSpaces(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string CutAtNul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

std::string_view FileNameOf(std::string_view path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

ProcessWatch::ProcessWatch(platform::Platform& platform, ProtectionHost& host, ThreatResponse& response)
    : platform_(platform), host_(host), response_(response), threads_(platform.processes()) {}

void ProcessWatch::Reset() {
  processTable_.clear();
  currentNames_.assign(1, std::string());
  previousNames_.assign(1, std::string());
  recordOnly_ = true;
}

void ProcessWatch::Check_activitiproc() {
  const Pass pass = BeginPass();
  host_.ResetLookedAt();
  ProcessList list(platform_.processes(), [this] { host_.PumpEvents(); });
  for (int32_t i = 0; i < list.processCount(); ++i) {
    host_.CountLookedAt();
    if (!Continuing(pass)) return;
    host_.PumpEvents();
    if (!Continuing(pass)) return;
    auto path = list.ProcessName(i);
    auto id = list.ProcessHandle(i);
    if (!path || !id) {
      host_.FullPassFailed(path ? id.error() : path.error());
      return;
    }
    // The file is read through the process: one deleted or replaced since the program
    // started is judged by what the program runs, not by what its old name holds now.
    if (path->empty() || path->front() == '\\') continue;
    uint32_t processId = static_cast<uint32_t>(*id);
    (void)response_.CheckRunningProcess(processId, [this, pass] { return pass == latestPass_; });
  }
}

void ProcessWatch::WatchProcesses() {
  const Pass pass = BeginPass();
  auto snapshot = platform_.processes().WatchSnapshot();
  // Without a snapshot every running program would look new at the next pass.
  if (!snapshot) return;
  processTable_.clear();
  currentNames_.assign(1, std::string());
  std::unordered_map<uint32_t, platform::FileIdentity> images;
  for (size_t i = 1; i < snapshot->size(); ++i) {
    WatchEntry entry{(*snapshot)[i], CutAtNul((*snapshot)[i].exeName)};
    currentNames_.push_back(entry.name);
    if (entry.entry.image != platform::FileIdentity{}) images.emplace(entry.entry.id, entry.entry.image);
    processTable_.push_back(std::move(entry));
  }
  const size_t n = processTable_.size();
  // A process that runs another file than at the pass before, under the same id (an
  // exec, where the walk knows files), is new even when the name stayed.
  auto runsAnotherFile = [&](const WatchEntry& entry) {
    const auto now = images.find(entry.entry.id);
    const auto before = previousImages_.find(entry.entry.id);
    return now != images.end() && before != previousImages_.end() && now->second != before->second;
  };

  if (recordOnly_) {
    recordOnly_ = false;
  } else if (Continuing(pass)) {
    // Each name of the pass before matches one occurrence now, ignoring letter case.
    std::unordered_map<std::string, size_t> before;
    for (size_t j = 1; j < previousNames_.size(); ++j) ++before[base::text::AsciiUpper(previousNames_[j])];
    std::vector<WatchEntry> fresh;
    for (size_t i = 1; i <= n; ++i) {
      auto known = before.find(base::text::AsciiUpper(currentNames_[i]));
      if (known != before.end() && known->second > 0) {
        --known->second;
        if (!runsAnotherFile(processTable_[i - 1])) continue;
      }
      if (currentNames_[i].find("svchost.exe") != std::string::npos) continue;
      fresh.push_back(processTable_[i - 1]);
    }
    // Copies: the table is replaced if another pass runs while one is examined.
    for (const WatchEntry& entry : fresh) {
      if (!Continuing(pass)) break;
      (void)Examine(entry, pass);
    }
  }
  // A newer pass, run while this one yielded, has recorded the names already.
  if (pass != latestPass_) return;
  previousNames_ = currentNames_;
  previousImages_ = std::move(images);
  host_.ShowProcessCount(n);
}

bool ProcessWatch::ExamineNewProcess(const WatchEntry& entry) { return Examine(entry, BeginPass()); }

bool ProcessWatch::Examine(const WatchEntry& entry, Pass pass) {
  const uint32_t id = entry.entry.id;
  if (id == 0 || id == platform_.processes().CurrentProcessId()) return false;
  // Where the system suspends threads (Windows); elsewhere nothing is stopped and the
  // process runs while it is checked.
  const std::vector<uint32_t> suspended = threads_.SuspendProcessThreads(id);
  host_.PumpEvents();
  uint32_t processId = id;
  bool dealtWith = false;
  const bool threat = CheckModules(entry.name, processId, pass, &dealtWith);
  // A threat found in another file of the same name leaves this process running: it must
  // not stay frozen. A threat it runs stays frozen when it could not be ended, and its
  // threads, gone when it was, are not touched again.
  if (!dealtWith) threads_.ResumeThreads(suspended);
  return threat;
}

void ProcessWatch::AddModuleLine(std::string line) {
  if (!moduleList_.empty()) listedModules_.insert(std::string(TrimSpaces(line)));
  moduleList_.push_back(std::move(line));
}

void ProcessWatch::ListAllModules() {
  moduleList_.clear();
  listedModules_.clear();
  platform::Processes& processes = platform_.processes();
  auto ids = processes.ProcessIds();
  if (ids) {
    for (uint32_t id : *ids) {
      auto process = processes.OpenProcess(id, platform::ProcessAccess::Query | platform::ProcessAccess::ReadModules);
      if (!process) continue;
      auto modules = (*process)->ModulePaths();
      if (!modules || modules->empty()) continue;
      AddModuleLine((*modules)[0]);
      for (size_t m = 1; m < modules->size(); ++m) {
        const std::string& path = (*modules)[m];
        if (path == (*modules)[0]) break;
        if (TrimSpaces(path).empty() || IsModuleListed(path)) continue;
        AddModuleLine("    " + path);
      }
    }
  }
  host_.ModuleListRebuilt(moduleList_);
}

bool ProcessWatch::IsModuleListed(std::string_view path) const { return listedModules_.count(std::string(path)) != 0; }

bool ProcessWatch::CheckModulesOfProcess(std::string_view name, uint32_t& processId) {
  return CheckModules(name, processId, BeginPass(), nullptr);
}

bool ProcessWatch::CheckModules(std::string_view name, uint32_t& processId, Pass pass, bool* dealtWith) {
  const uint32_t examined = processId;
  const auto keepGoing = [this, pass] { return pass == latestPass_; };
  // Whether a report was about the examined process itself: ended, or found running a
  // threat and not ended.
  const auto note = [&](const ThreatReport& report) {
    if (dealtWith != nullptr && examined != 0 && report.processId == examined &&
        report.processEnd != processes::EndOutcome::OtherProgram) {
      *dealtWith = true;
    }
  };
  std::vector<std::string> checked;
  if (auto process = platform_.processes().OpenProcess(examined, platform::ProcessAccess::Query)) {
    if (auto image = (*process)->MainImagePath(); image && !image->empty()) checked.push_back(std::move(*image));
  }
  // Its own executable first, read through the process: where nothing is stopped while
  // it is checked (Linux), a listed program is ended before the dearer module walk.
  bool threat = false;
  ThreatReport report;
  const Verdict own = response_.CheckRunningProcess(processId, keepGoing, &report);
  if (own == Verdict::Threat) {
    threat = true;
    note(report);
  }
  ListAllModules();
  if (own == Verdict::Clean) return false;
  const std::string wanted = base::text::AsciiUpper(TrimSpaces(name));
  for (const std::string& line : moduleList_) {
    if (!Continuing(pass)) break;
    if (base::text::AsciiUpper(FileNameOf(TrimSpaces(line))) != wanted) continue;
    if (std::any_of(checked.begin(), checked.end(),
                    [&](const std::string& done) { return quarantine::SamePath(platform_, done, line); })) {
      continue;
    }
    checked.push_back(line);
    // An indented module line never names an existing file: it ends the walk.
    if (!platform_.files().Exists(line)) break;
    if (!response_.CheckRunningFile(line, processId, keepGoing, &report)) break;
    threat = true;
    note(report);
  }
  return threat;
}

}  // namespace protection
