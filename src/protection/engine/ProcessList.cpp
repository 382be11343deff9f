// A snapshot of the running processes: each one's id and main executable's path.
#include "protection/engine/ProcessList.h"

namespace protection {
namespace {

const std::string kBlank;

}  // namespace

ProcessList::ProcessList(platform::Processes& processes, std::function<void()> yield)
    : processes_(processes), yield_(std::move(yield)) {
  // FoundProcess cannot be set yet, so this first snapshot raises no notifications.
  CheckProcesses();
}

void ProcessList::CheckProcesses() {
  entries_.clear();
  auto ids = processes_.ProcessIds();
  if (!ids) return;
  for (uint32_t id : *ids) {
    if (yield_) yield_();
    if (id == 0) continue;
    auto process = processes_.OpenProcess(id, platform::ProcessAccess::Query);
    if (!process) continue;
    auto path = (*process)->MainImagePath();
    // Skipped processes leave no gap: indexes count the entries kept, not positions in the id
    // list.
    if (!path || path->empty()) continue;
    entries_.push_back(Entry{id, std::move(*path)});
    const int32_t index = processCount() - 1;
    // The path passed is a reference into entries_, valid only until the list next changes.
    if (FoundProcess) FoundProcess(entries_.back().path, id, index);
  }
}

base::Expected<const ProcessList::Entry*> ProcessList::At(int32_t index, const char* origin) const {
  static const Entry blank{0, kBlank};
  // An empty list gives last = 0, so index 0 reaches the blank entry and index 1 fails; three
  // entries give last = 2.
  const int32_t last = entries_.empty() ? 0 : processCount() - 1;
  if (index < 0 || index > last) {
    return base::Error::Custom(origin, "invalid index, index [" + std::to_string(index) + "] not found");
  }
  if (entries_.empty()) return &blank;
  return &entries_[static_cast<size_t>(index)];
}

base::Expected<std::string> ProcessList::ProcessName(int32_t index) const {
  auto entry = At(index, "ProcessName");
  if (!entry) return entry.error();
  return (*entry)->path;
}

base::Expected<int32_t> ProcessList::ProcessHandle(int32_t index) const {
  auto entry = At(index, "ProcessHandle");
  if (!entry) return entry.error();
  // An id above 2147483647 comes out negative; casting back to uint32_t, as Check_activitiproc
  // does, restores it.
  return static_cast<int32_t>((*entry)->id);
}

}  // namespace protection
