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
  known_.clear();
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

size_t ProcessWatch::IdentityHash::operator()(const Identity& identity) const {
  size_t hash = std::hash<uint64_t>()(identity.started) ^ (std::hash<uint32_t>()(identity.id) << 1);
  hash ^= std::hash<uint64_t>()(identity.image.volume) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  hash ^= std::hash<uint64_t>()(identity.image.index) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  hash ^= std::hash<std::string>()(identity.name) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  return hash;
}

void ProcessWatch::WatchProcesses() {
  const Pass pass = BeginPass();
  auto snapshot = platform_.processes().WatchSnapshot();
  // Without a snapshot every running program would look new at the next pass.
  if (!snapshot) return;
  processTable_.clear();
  currentNames_.assign(1, std::string());
  std::unordered_set<Identity, IdentityHash> seen;
  for (size_t i = 1; i < snapshot->size(); ++i) {
    WatchEntry entry{(*snapshot)[i], CutAtNul((*snapshot)[i].exeName)};
    currentNames_.push_back(entry.name);
    seen.insert(IdentityOf(entry.entry));
    processTable_.push_back(std::move(entry));
  }
  const size_t n = processTable_.size();
  if (recordOnly_) {
    recordOnly_ = false;
  } else if (Continuing(pass)) {
    // Copies: the table is replaced if another pass runs while one is examined.
    std::vector<WatchEntry> fresh;
    for (const WatchEntry& entry : processTable_) {
      if (known_.count(IdentityOf(entry.entry)) != 0) continue;
      if (entry.name.find("svchost.exe") != std::string::npos) continue;
      fresh.push_back(entry);
    }
    if (!fresh.empty()) {
      (void)ExamineAll(fresh, pass, &*snapshot);
    } else if (listWanted_ && ModulesToRead(*snapshot)) {
      ModuleLines list;
      if (BuildModules(*snapshot, kModuleBudget, list)) Publish(std::move(list));
    }
  }
  // A newer pass, run while this one yielded, has recorded what runs already.
  if (pass != latestPass_) return;
  previousNames_ = currentNames_;
  known_ = std::move(seen);
  host_.ShowProcessCount(n);
}

bool ProcessWatch::ExamineNewProcess(const WatchEntry& entry) {
  return ExamineAll(std::vector<WatchEntry>{entry}, BeginPass(), nullptr);
}

bool ProcessWatch::ExamineAll(const std::vector<WatchEntry>& fresh, Pass pass,
                              const std::vector<platform::ProcessEntry>* snapshot) {
  const uint32_t self = platform_.processes().CurrentProcessId();
  std::vector<uint32_t> ids;
  for (const WatchEntry& entry : fresh) {
    if (entry.entry.id != 0 && entry.entry.id != self) ids.push_back(entry.entry.id);
  }
  if (ids.empty()) return false;
  // All are held before the first is checked (where the system suspends threads;
  // elsewhere they run on while checked): none runs unchecked while the ones before it
  // are examined, and one listing of the threads serves them all.
  auto held = threads_.SuspendThreadsOfProcesses(ids);
  PassModules modules;
  const auto processesNow = [this, snapshot, &modules]() {
    // Processes dealt with after the list was built may have ended: a fresh snapshot
    // leaves them out.
    if (snapshot != nullptr && !modules.stale) return *snapshot;
    auto now = platform_.processes().WatchSnapshot();
    return now ? std::move(*now) : std::vector<platform::ProcessEntry>();
  };
  const LinesSource lines = [&]() -> const std::vector<std::string>& {
    if (!modules.built || modules.stale) {
      modules.list = ModuleLines();
      (void)BuildModules(processesNow(), std::nullopt, modules.list);
      modules.built = true;
      modules.stale = false;
    }
    return modules.list.lines;
  };
  bool threat = false;
  bool examined = false;
  for (const WatchEntry& entry : fresh) {
    const uint32_t id = entry.entry.id;
    if (id == 0 || id == self) continue;
    if (!Continuing(pass)) break;
    examined = true;
    host_.PumpEvents();
    uint32_t processId = id;
    const Examination result = CheckModules(entry.name, processId, pass, lines);
    threat |= result.threat;
    if (result.threat && modules.built) modules.stale = true;
    // A threat found in another file of the same name leaves this process running: it
    // must not stay frozen. A threat it runs stays frozen when it could not be ended,
    // and its threads, gone when it was, are not touched again.
    if (auto threads = held.extract(id); threads && !result.dealtWith) threads_.ResumeThreads(threads.mapped());
  }
  // Those the switch or a newer pass left unexamined run on.
  for (const auto& [id, threads] : held) threads_.ResumeThreads(threads);
  if (!examined || pass != latestPass_) return threat;
  listWanted_ = true;
  if (modules.stale) {
    (void)lines();
  } else if (!modules.built) {
    // The modules not read yet are read by passes that examine nothing: while programs
    // keep starting, the examinations keep the tick.
    (void)BuildModules(processesNow(), std::chrono::milliseconds(0), modules.list);
  }
  Publish(std::move(modules.list));
  return threat;
}

void ProcessWatch::ModuleLines::Add(const std::vector<std::string>& modules) {
  if (modules.empty()) return;
  const auto add = [this](std::string line) {
    if (!lines.empty()) listed.insert(std::string(TrimSpaces(line)));
    lines.push_back(std::move(line));
  };
  add(modules[0]);
  for (size_t m = 1; m < modules.size(); ++m) {
    const std::string& path = modules[m];
    if (path == modules[0]) break;
    if (TrimSpaces(path).empty() || listed.count(path) != 0) continue;
    add("    " + path);
  }
}

bool ProcessWatch::ModulesToRead(const std::vector<platform::ProcessEntry>& processes) const {
  return std::any_of(processes.begin(), processes.end(), [this](const platform::ProcessEntry& entry) {
    if (entry.id == 0) return false;
    const auto read = modulesRead_.find(IdentityOf(entry));
    return read == modulesRead_.end() || (!read->second.paths && read->second.tries < kModuleTries);
  });
}

bool ProcessWatch::BuildModules(const std::vector<platform::ProcessEntry>& processes,
                                std::optional<std::chrono::milliseconds> budget, ModuleLines& list) {
  const auto begun = std::chrono::steady_clock::now();
  std::unordered_map<Identity, ModulesRead, IdentityHash> kept;
  for (const platform::ProcessEntry& entry : processes) {
    if (entry.id == 0) continue;
    const Identity identity = IdentityOf(entry);
    ModulesRead read;
    if (auto known = modulesRead_.find(identity); known != modulesRead_.end()) read = std::move(known->second);
    const bool inTime = !budget || std::chrono::steady_clock::now() - begun < *budget;
    if (!read.paths && read.tries < kModuleTries && inTime) {
      ++read.tries;
      auto process = platform_.processes().OpenProcess(
          entry.id, platform::ProcessAccess::Query | platform::ProcessAccess::ReadModules);
      if (process) {
        if (auto paths = (*process)->ModulePaths(); paths && !paths->empty()) read.paths = std::move(*paths);
      }
    }
    if (read.paths) list.Add(*read.paths);
    if (read.paths || read.tries > 0) kept.emplace(identity, std::move(read));
  }
  modulesRead_ = std::move(kept);
  return list.lines != moduleList_;
}

void ProcessWatch::Publish(ModuleLines lines) {
  moduleList_ = std::move(lines.lines);
  listedModules_ = std::move(lines.listed);
  host_.ModuleListRebuilt(moduleList_);
}

void ProcessWatch::ListAllModules() {
  ModuleLines list;
  platform::Processes& processes = platform_.processes();
  if (auto ids = processes.ProcessIds()) {
    for (uint32_t id : *ids) {
      auto process = processes.OpenProcess(id, platform::ProcessAccess::Query | platform::ProcessAccess::ReadModules);
      if (!process) continue;
      if (auto modules = (*process)->ModulePaths()) list.Add(*modules);
    }
  }
  Publish(std::move(list));
}

bool ProcessWatch::IsModuleListed(std::string_view path) const { return listedModules_.count(std::string(path)) != 0; }

bool ProcessWatch::CheckModulesOfProcess(std::string_view name, uint32_t& processId) {
  std::vector<std::string> lines;
  const LinesSource source = [&]() -> const std::vector<std::string>& {
    ListAllModules();
    lines = moduleList_;
    return lines;
  };
  return CheckModules(name, processId, BeginPass(), source).threat;
}

ProcessWatch::Examination ProcessWatch::CheckModules(std::string_view name, uint32_t& processId, Pass pass,
                                                     const LinesSource& lines) {
  Examination result;
  const uint32_t examined = processId;
  const auto keepGoing = [this, pass] { return pass == latestPass_; };
  const auto note = [&](const ThreatReport& report) {
    result.threat = true;
    if (examined != 0 && report.processId == examined && report.processEnd != processes::EndOutcome::OtherProgram) {
      result.dealtWith = true;
    }
  };
  std::vector<std::string> checked;
  if (auto process = platform_.processes().OpenProcess(examined, platform::ProcessAccess::Query)) {
    if (auto image = (*process)->MainImagePath(); image && !image->empty()) checked.push_back(std::move(*image));
  }
  // Its own executable first, read through the process: where nothing is stopped while
  // it is checked (Linux), a listed program is ended before the dearer module walk.
  ThreatReport report;
  const Verdict own = response_.CheckRunningProcess(processId, keepGoing, &report);
  if (own == Verdict::Threat) note(report);
  if (own == Verdict::Clean) return result;
  const std::string wanted = base::text::AsciiUpper(TrimSpaces(name));
  // A process with no name yet (Wine lists one so while it starts) has no line to look
  // for. The walk has its own copy: a pass run while a check yields may build another.
  const std::vector<std::string> walked = wanted.empty() ? std::vector<std::string>() : lines();
  for (const std::string& line : walked) {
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
    note(report);
  }
  return result;
}

}  // namespace protection
