// The process manager's list: rows of display texts for the running programs.
#include "processes/engine/ModPowerRemoval.h"

#include "base/Text.h"

namespace processes {
namespace {

// Replaces every `from` (ASCII letters compared without case) by `to`.
std::string ReplaceIgnoringCase(std::string_view text, std::string_view from, std::string_view to) {
  // The upper-cased copies serve only to find matches. The output is cut from the original text at
  // the same positions, so the case of what is kept survives; this relies on AsciiUpper keeping
  // the length.
  const std::string upperText = base::text::AsciiUpper(text);
  const std::string upperFrom = base::text::AsciiUpper(from);
  std::string out;
  size_t at = 0;
  // Each search starts behind the last match in the source text, so what `to` inserts is never
  // searched again. `from` must not be empty: `at` would then stop moving and the loop would not
  // end.
  for (size_t found = upperText.find(upperFrom); found != std::string::npos; found = upperText.find(upperFrom, at)) {
    out.append(text.substr(at, found - at)).append(to);
    at = found + from.size();
  }
  out.append(text.substr(at));
  return out;
}

// Makes every run of backslashes single, except a pair that opens the text: "\\srv\\a" gives
// "\\srv\a". Three or more at the start are no network path, so `keep` is 0 and they shrink to
// one.
std::string CollapseBackslashes(std::string_view text) {
  std::string out;
  // A network path keeps the two backslashes that open it.
  const size_t keep = text.starts_with("\\\\") && !text.starts_with("\\\\\\") ? 2 : 0;
  out.append(text.substr(0, keep));
  for (size_t at = keep; at < text.size(); ++at) {
    if (text[at] == '\\' && !out.empty() && out.back() == '\\' && out.size() > keep) continue;
    out.push_back(text[at]);
  }
  return out;
}

}  // namespace

// The prefixes go first: CollapseBackslashes would take the "\\" of "\\?\" for a network path and
// keep it. `folder` ends in a backslash because "\SystemRoot\" is replaced together with its
// closing one. After "%systemroot%" the text brings its own, so "%systemroot%\a.exe" becomes
// "C:\Windows\\a.exe" for a moment and the last step makes it single.
std::string NormalizeProcessPath(std::string_view text, std::string_view windowsFolder) {
  std::string folder(windowsFolder);
  folder += '\\';
  std::string path = ReplaceIgnoringCase(text, "\\??\\", "");
  path = ReplaceIgnoringCase(path, "\\\\?\\", "");
  path = ReplaceIgnoringCase(path, "\\SystemRoot\\", folder);
  path = ReplaceIgnoringCase(path, "%systemroot%", folder);
  return CollapseBackslashes(path);
}

std::string LookupSidName(platform::Processes& processes, std::string_view securityId) {
  auto account = processes.LookupAccount(securityId);
  if (!account) return "\\";
  return account->domain + "\\" + account->name;
}

std::map<uint32_t, std::string> CollectProcessOwners(platform::Processes& processes) {
  std::map<uint32_t, std::string> owners;
  auto list = processes.ProcessOwners();
  // Without an owner list the map is empty, and BuildProcessRows leaves the user cells blank
  // instead of failing.
  if (!list) return owners;
  // Most processes share a handful of accounts: each is looked up once per list.
  std::map<std::string, std::string, std::less<>> names;
  for (const platform::ProcessOwner& owner : *list) {
    auto name = names.find(owner.securityId);
    if (name == names.end()) {
      // The "\" of an account that cannot be named is kept too, so a failed lookup is not repeated
      // for each of its processes.
      name = names.emplace(owner.securityId, LookupSidName(processes, owner.securityId)).first;
    }
    owners.emplace(owner.processId, name->second);
  }
  return owners;
}

std::string PriorityClassName(std::optional<uint32_t> priorityClass) {
  // An empty optional equals none of these values, so it falls through to "N/A" without a test of
  // its own.
  if (priorityClass == platform::priority::Normal) return "Normal";
  if (priorityClass == platform::priority::Idle) return "Idle";
  if (priorityClass == platform::priority::High) return "High";
  if (priorityClass == platform::priority::Realtime) return "Realtime";
  return std::string(kNotAvailable);
}

std::string GetPriorityClassName(platform::Processes& processes, uint32_t processId) {
  auto process = processes.OpenProcess(processId, platform::ProcessAccess::Query);
  if (!process) return PriorityClassName(std::nullopt);
  auto priorityClass = (*process)->PriorityClass();
  // A failed query becomes an empty optional and reads "N/A", just as a process that cannot be
  // opened does.
  return PriorityClassName(priorityClass ? std::optional<uint32_t>(*priorityClass) : std::nullopt);
}

std::string GroupedThousands(uint64_t value) {
  if (value == 0) return {};
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one before index
    // 1 (six left) and one before index 4 (three left). The test for i > 0 keeps 123456 from
    // starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string FileSizeCell(std::optional<uint64_t> bytes) {
  if (!bytes) return {};
  // 1536 bytes give "1 KB" and 1023 give "0 KB"; unlike MemoryCell, a zero is shown here.
  return std::to_string(*bytes / 1024) + " KB";
}

std::string MemoryCell(std::string_view workingSetText) {
  // These tests keep std::stoull from throwing. It gets digits only, and at most 19 of them: even
  // 9999999999999999999 fits in 64 bits, while some 20-digit numbers do not.
  if (workingSetText.empty() || workingSetText.find_first_not_of("0123456789") != std::string_view::npos ||
      workingSetText.size() > 19) {
    return {};
  }
  // "1048576" gives "1,024 KB". For "512" the division gives 0, which GroupedThousands turns into
  // no digits.
  return GroupedThousands(std::stoull(std::string(workingSetText)) / 1024) + " KB";
}

bool BuildProcessRows(platform::Platform& platform, const std::function<bool()>& keepGoing,
                      const std::function<void(ProcessRow)>& onRow, ImageFactsCache& images) {
  platform::Processes& processes = platform.processes();
  platform::Files& files = platform.files();
  // The owners are read before the process walk, so a process that starts between the two has no
  // entry here and its user cell stays empty.
  const std::map<uint32_t, std::string> owners = CollectProcessOwners(processes);
  auto snapshot = processes.Snapshot();
  if (!snapshot) return false;
  images.StartList();
  const std::string windowsFolder = platform.shell().WindowsFolder();
  for (const platform::ProcessEntry& entry : *snapshot) {
    // Rows already handed to `onRow` stay with the caller when the build stops here. An empty
    // function means the build is not to be stopped.
    if (keepGoing && !keepGoing()) return false;
    // One handle serves every fact of the process, so all of them describe the same one.
    auto process =
        processes.OpenProcess(entry.id, platform::ProcessAccess::Query | platform::ProcessAccess::ReadMemory);
    // Noted before the second try, which overwrites `process` and would hide that reading the
    // counters was refused.
    const bool countersReadable = process.ok();
    if (!process) process = processes.OpenProcess(entry.id, platform::ProcessAccess::Query);
    // A process that ended since the walk, or that refuses both openings, is left out; the build
    // goes on.
    if (!process) continue;
    auto facts = (*process)->ListFacts();
    if (!facts) continue;
    std::string path = NormalizeProcessPath(facts->imagePath, windowsFolder);
    if (path.empty()) continue;

    ProcessRow row;
    row.id = entry.id;
    auto& cells = row.cells;
    // PowerRemoval::AddRow builds its icon key from this cell, so its lower case also makes
    // "A.EXE" and "a.exe" share one icon.
    cells[kColName] = base::text::AsciiLower(entry.exeName);
    cells[kColPath] = path;
    if (const auto owner = owners.find(entry.id); owner != owners.end()) cells[kColUser] = owner->second;
    ImageFacts image = images.Describe(files, path);
    cells[kColDescription] = std::move(image.description);
    cells[kColSize] = std::move(image.sizeCell);
    cells[kColId] = std::to_string(entry.id);
    cells[kColBasePriority] = std::to_string(entry.basePriority);
    cells[kColThreads] = std::to_string(entry.threadCount);
    cells[kColAttributes] = GetAttributeLetters(files, path);
    cells[kColPriority] = PriorityClassName(facts->priorityClass);
    cells[kColFingerprint] = std::move(image.fingerprint);
    // Counters that cannot be read count as 0 bytes; a process that cannot be opened
    // for them shows none.
    const std::string workingSet = !countersReadable   ? std::string(kNotAvailable)
                                   : facts->workingSet ? std::to_string(*facts->workingSet)
                                                       : std::string("0");
    // MemoryCell turns "N/A" into an empty cell and "0" into " KB", which keeps the two cases
    // apart in the list.
    cells[kColMemory] = MemoryCell(workingSet);
    // Moved only now, because the image facts and the attributes above still read `path`.
    row.path = std::move(path);
    onRow(std::move(row));
  }
  return true;
}

bool BuildProcessRows(platform::Platform& platform, const std::function<bool()>& keepGoing,
                      const std::function<void(ProcessRow)>& onRow) {
  ImageFactsCache images;
  return BuildProcessRows(platform, keepGoing, onRow, images);
}

std::vector<ProcessRow> ListProcessRows(platform::Platform& platform, ImageFactsCache& images) {
  // The result of the build is dropped, so a walk that failed looks the same as one without rows:
  // an empty vector.
  std::vector<ProcessRow> rows;
  (void)BuildProcessRows(
      platform, {}, [&rows](ProcessRow row) { rows.push_back(std::move(row)); }, images);
  return rows;
}

std::vector<ProcessRow> ListProcessRows(platform::Platform& platform) {
  ImageFactsCache images;
  return ListProcessRows(platform, images);
}

}  // namespace processes
