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
    if (path->empty() || path->front() == '\\' || !platform_.files().Exists(*path)) continue;
    uint32_t processId = static_cast<uint32_t>(*id);
    (void)response_.CheckRunningFile(*path, processId, [this, pass] { return pass == latestPass_; });
  }
}

void ProcessWatch::WatchProcesses() {
  const Pass pass = BeginPass();
  auto snapshot = platform_.processes().WatchSnapshot();
  // Without a snapshot every running program would look new at the next pass.
  if (!snapshot) return;
  processTable_.clear();
  currentNames_.assign(1, std::string());
  for (size_t i = 1; i < snapshot->size(); ++i) {
    WatchEntry entry{(*snapshot)[i], CutAtNul((*snapshot)[i].exeName)};
    currentNames_.push_back(entry.name);
    processTable_.push_back(std::move(entry));
  }
  const size_t n = processTable_.size();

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
        continue;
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
  host_.ShowProcessCount(n);
}

bool ProcessWatch::ExamineNewProcess(const WatchEntry& entry) { return Examine(entry, BeginPass()); }

bool ProcessWatch::Examine(const WatchEntry& entry, Pass pass) {
  const uint32_t id = entry.entry.id;
  if (id == 0 || id == platform_.processes().CurrentProcessId()) return false;
  const std::vector<uint32_t> suspended = threads_.SuspendProcessThreads(id);
  host_.PumpEvents();
  uint32_t processId = id;
  const bool threat = CheckModules(entry.name, processId, pass);
  // The threat found may have been another file of the same name: the process then
  // still runs and must not stay frozen.
  bool ended = false;
  if (processId == 0) {
    auto process = platform_.processes().OpenProcess(id, platform::ProcessAccess::Query);
    ended = !process.ok() && process.error().number == base::errc::FileNotFound;
  }
  if (!ended) threads_.ResumeThreads(suspended);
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
  return CheckModules(name, processId, BeginPass());
}

bool ProcessWatch::CheckModules(std::string_view name, uint32_t& processId, Pass pass) {
  std::vector<std::string> candidates;
  if (auto process = platform_.processes().OpenProcess(processId, platform::ProcessAccess::Query)) {
    if (auto image = (*process)->MainImagePath(); image && !image->empty()) candidates.push_back(std::move(*image));
  }
  ListAllModules();
  const std::string wanted = base::text::AsciiUpper(TrimSpaces(name));
  for (const std::string& line : moduleList_) {
    if (base::text::AsciiUpper(FileNameOf(TrimSpaces(line))) == wanted) candidates.push_back(line);
  }
  bool threat = false;
  std::vector<std::string> checked;
  for (const std::string& line : candidates) {
    if (!Continuing(pass)) break;
    if (std::any_of(checked.begin(), checked.end(),
                    [&](const std::string& done) { return quarantine::SamePath(platform_, done, line); })) {
      continue;
    }
    checked.push_back(line);
    // An indented module line never names an existing file: it ends the walk.
    if (!platform_.files().Exists(line)) break;
    if (!response_.CheckRunningFile(line, processId, [this, pass] { return pass == latestPass_; })) break;
    threat = true;
  }
  return threat;
}

}  // namespace protection
