// A process table under the test's control.
#include "platform/fake/FakeProcesses.h"

#include "base/Text.h"
#include "platform/fake/FakeFiles.h"

namespace platform::fake {
namespace {

using base::Error;
namespace errc = base::errc;

std::string NameOf(std::string_view path) {
  const size_t separator = path.find_last_of("\\/");
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

bool SamePath(std::string_view a, std::string_view b) { return base::text::AsciiUpper(a) == base::text::AsciiUpper(b); }

}  // namespace

FakeProcesses::~FakeProcesses() {
  for (auto& [id, process] : running_) ReleaseImage(process);
}

uint32_t FakeProcesses::Start(std::string_view exePath, const Options& options) {
  const uint32_t id = nextId_;
  nextId_ += 4;
  Process process{ProcessEntry{id, options.parentId, options.threadCount, options.basePriority, NameOf(exePath)},
                  std::string(exePath), options.accessDenied, false};
  if (files_ != nullptr && !exePath.empty()) {
    bool alreadyHeld = false;
    for (const auto& [otherId, other] : running_) alreadyHeld |= other.holdsLock && SamePath(other.path, exePath);
    process.holdsLock = alreadyHeld || files_->Lock(exePath).ok();
  }
  running_.emplace(id, std::move(process));
  return id;
}

base::Expected<std::vector<ProcessEntry>> FakeProcesses::Snapshot() {
  if (snapshotFails_) return Error::Runtime(errc::PathFileAccessError);
  std::vector<ProcessEntry> entries;
  for (const auto& [id, process] : running_) entries.push_back(process.entry);
  return entries;
}

base::Expected<std::string> FakeProcesses::MainExecutablePath(uint32_t id) {
  const auto found = running_.find(id);
  if (found == running_.end()) return Error::Runtime(errc::FileNotFound);
  if (found->second.accessDenied) return Error::Runtime(errc::PermissionDenied);
  return found->second.path;
}

base::Expected<void> FakeProcesses::Terminate(uint32_t id, uint32_t exitCode) {
  const auto found = running_.find(id);
  if (found == running_.end()) return Error::Runtime(errc::FileNotFound);
  if (found->second.accessDenied) return Error::Runtime(errc::PermissionDenied);
  const Process ending = std::move(found->second);
  running_.erase(found);
  exitCodes_[id] = exitCode;
  ReleaseImage(ending);
  return {};
}

std::optional<uint32_t> FakeProcesses::ExitCodeOf(uint32_t id) const {
  const auto found = exitCodes_.find(id);
  if (found == exitCodes_.end()) return std::nullopt;
  return found->second;
}

void FakeProcesses::ReleaseImage(const Process& ending) {
  if (files_ == nullptr || !ending.holdsLock) return;
  for (const auto& [id, other] : running_) {
    if (other.holdsLock && SamePath(other.path, ending.path)) return;
  }
  (void)files_->Unlock(ending.path);
}

}  // namespace platform::fake
