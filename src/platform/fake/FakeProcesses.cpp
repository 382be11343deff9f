// A process table under the test's control: processes with threads, suspend counts
// and modules.
#include "platform/fake/FakeProcesses.h"

#include <algorithm>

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

// Refers to its process by id; since the fake never reuses ids, a handle can never
// reach a later process.
class FakeProcessHandle final : public ProcessHandle {
 public:
  FakeProcessHandle(FakeProcesses& owner, uint32_t id, ProcessAccess access)
      : owner_(owner), id_(id), access_(access), generation_(owner.running_.at(id).generation) {}
  uint32_t Id() const override { return id_; }

  base::Expected<std::string> MainImagePath() override {
    auto process = Live(ProcessAccess::Query);
    if (!process) return process.error();
    if ((*process)->starting) return std::string();
    return (*process)->path;
  }
  base::Expected<std::vector<std::string>> ModulePaths() override {
    ++owner_.moduleReads;
    auto process = Live(ProcessAccess::ReadModules);
    if (!process) return process.error();
    if ((*process)->modulesUnreadable) return Error::Runtime(errc::PermissionDenied);
    std::vector<std::string> modules{(*process)->path};
    modules.insert(modules.end(), (*process)->modules.begin(), (*process)->modules.end());
    return modules;
  }
  base::Expected<FileIdentity> ImageIdentity() override {
    auto process = Live(ProcessAccess::Query);
    if (!process) return process.error();
    if (!(*process)->image || (*process)->starting) return Error::Runtime(errc::PathFileAccessError);
    return (*process)->image->Identity();
  }
  base::Expected<bool> RunsFile(std::string_view path) override {
    auto image = ImageIdentity();
    if (!image) return image.error();
    if (owner_.files_ == nullptr) return false;
    // The entry at the name itself, a link there not followed.
    const auto file = platform::OpenFileAt(*owner_.files_, path);
    return file && (*file)->Identity() == *image;
  }
  base::Expected<size_t> ReadImageAt(uint64_t offset, std::span<uint8_t> buffer) override {
    auto process = Live(ProcessAccess::Query);
    if (!process) return process.error();
    if (!(*process)->image || (*process)->starting) return Error::Runtime(errc::PathFileAccessError);
    return (*process)->image->ReadAt(offset, buffer);
  }
  base::Expected<uint64_t> ImageSize() override {
    auto process = Live(ProcessAccess::Query);
    if (!process) return process.error();
    if (!(*process)->image) return Error::Runtime(errc::PathFileAccessError);
    return (*process)->image->Size();
  }
  base::Expected<void> Terminate(uint32_t exitCode) override {
    if (!HasAccess(access_, ProcessAccess::Terminate)) return Error::Runtime(errc::PermissionDenied);
    if (owner_.running_.count(id_) == 0 || owner_.running_.at(id_).generation != generation_) {
      return Error::Runtime(errc::FileNotFound);
    }
    return owner_.Terminate(id_, exitCode);
  }
  base::Expected<uint64_t> WorkingSetSize() override {
    auto process = Live(ProcessAccess::ReadMemory);
    if (!process) return process.error();
    if (!(*process)->options.workingSet) return Error::Runtime(errc::PermissionDenied);
    return *(*process)->options.workingSet;
  }
  base::Expected<uint32_t> PriorityClass() override {
    auto process = Live(ProcessAccess::Query);
    if (!process) return process.error();
    return (*process)->options.priorityClass;
  }

 private:
  base::Expected<FakeProcesses::Process*> Live(ProcessAccess wanted) {
    if (!HasAccess(access_, wanted)) return Error::Runtime(errc::PermissionDenied);
    const auto found = owner_.running_.find(id_);
    // A reused id names another process: the one opened has ended.
    if (found == owner_.running_.end() || found->second.generation != generation_) {
      return Error::Runtime(errc::FileNotFound);
    }
    return &found->second;
  }
  FakeProcesses& owner_;
  uint32_t id_;
  ProcessAccess access_;
  uint64_t generation_;
};

FakeProcesses::~FakeProcesses() {
  for (auto& [id, process] : running_) {
    if (process.holdsLock) ReleaseImage(process.path);
  }
}

uint32_t FakeProcesses::Start(std::string_view exePath, const Options& options) {
  const uint32_t id = nextId_;
  nextId_ += 4;
  StartAs(id, exePath, options);
  return id;
}

bool FakeProcesses::ReuseId(uint32_t id, std::string_view exePath, const Options& options) {
  if (running_.count(id) == 0 || !Terminate(id, 0).ok()) return false;
  StartAs(id, exePath, options);
  return true;
}

void FakeProcesses::StartAs(uint32_t id, std::string_view exePath, const Options& options) {
  Process process;
  process.entry = ProcessEntry{id, options.parentId, options.threadCount, options.basePriority, NameOf(exePath)};
  process.path = std::string(exePath);
  process.accessDenied = options.accessDenied;
  process.options = options;
  for (uint32_t i = 0; i < std::max<uint32_t>(options.threadCount, 1); ++i) {
    process.threads.push_back(Thread{nextThreadId_, 0});
    nextThreadId_ += 4;
  }
  process.entry.threadCount = static_cast<uint32_t>(process.threads.size());
  process.generation = ++generations_;
  process.entry.started = process.generation;
  if (files_ != nullptr && !exePath.empty()) {
    auto image = platform::OpenFileAt(*files_, exePath);
    process.image = image ? std::move(*image) : nullptr;
    bool alreadyHeld = false;
    for (const auto& [otherId, other] : running_) alreadyHeld |= other.holdsLock && SamePath(other.path, exePath);
    process.holdsLock = alreadyHeld || files_->HoldOpen(exePath).ok();
  }
  running_.emplace(id, std::move(process));
}

base::Expected<std::vector<ProcessEntry>> FakeProcesses::Snapshot() {
  ++snapshots;
  if (beforeListing) beforeListing();
  if (snapshotFails_) return Error::Runtime(errc::PathFileAccessError);
  std::vector<ProcessEntry> entries;
  for (const auto& [id, process] : running_) {
    entries.push_back(process.entry);
    if (process.starting) entries.back().exeName.clear();
  }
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
  if (found->second.options.ignoresTermination) return Error::Runtime(errc::PathFileAccessError);
  const Process ending = std::move(found->second);
  running_.erase(found);
  exitCodes_[id] = exitCode;
  if (ending.holdsLock) ReleaseImage(ending.path);
  return {};
}

base::Expected<std::vector<uint32_t>> FakeProcesses::ProcessIds() {
  ++idListings;
  if (beforeListing) beforeListing();
  if (snapshotFails_) return Error::Runtime(errc::PathFileAccessError);
  std::vector<uint32_t> ids;
  for (const auto& [id, process] : running_) ids.push_back(id);
  return ids;
}

base::Expected<std::unique_ptr<ProcessHandle>> FakeProcesses::OpenProcess(uint32_t id, ProcessAccess access) {
  ++opens;
  const auto found = running_.find(id);
  if (found == running_.end()) return Error::Runtime(errc::FileNotFound);
  if (found->second.accessDenied) return Error::Runtime(errc::PermissionDenied);
  return std::unique_ptr<ProcessHandle>(std::make_unique<FakeProcessHandle>(*this, id, access));
}

base::Expected<std::vector<ThreadEntry>> FakeProcesses::ThreadsOf(uint32_t processId) {
  std::vector<ThreadEntry> threads;
  const auto found = running_.find(processId);
  if (found == running_.end()) return threads;
  for (const Thread& thread : found->second.threads) threads.push_back(ThreadEntry{thread.id, processId});
  return threads;
}

FakeProcesses::Thread* FakeProcesses::FindThread(uint32_t threadId, uint32_t* owner) {
  for (auto& [id, process] : running_) {
    for (Thread& thread : process.threads) {
      if (thread.id != threadId) continue;
      if (owner != nullptr) *owner = id;
      return &thread;
    }
  }
  return nullptr;
}

base::Expected<uint32_t> FakeProcesses::SuspendThread(uint32_t threadId) {
  uint32_t owner = 0;
  Thread* thread = FindThread(threadId, &owner);
  if (thread == nullptr) return Error::Runtime(errc::FileNotFound);
  if (owner == currentId_ || running_.at(owner).accessDenied) return Error::Runtime(errc::PermissionDenied);
  return thread->suspendCount++;
}

base::Expected<uint32_t> FakeProcesses::ResumeThread(uint32_t threadId) {
  uint32_t owner = 0;
  Thread* thread = FindThread(threadId, &owner);
  if (thread == nullptr) return Error::Runtime(errc::FileNotFound);
  if (running_.at(owner).accessDenied) return Error::Runtime(errc::PermissionDenied);
  const uint32_t before = thread->suspendCount;
  if (before > 0) --thread->suspendCount;
  return before;
}

base::Expected<std::vector<ProcessOwner>> FakeProcesses::ProcessOwners() {
  if (ownersFail_) return Error::Runtime(errc::PathFileAccessError);
  std::vector<ProcessOwner> owners;
  for (const auto& [id, process] : running_) {
    if (!process.options.ownerId.empty()) owners.push_back(ProcessOwner{id, process.options.ownerId});
  }
  return owners;
}

base::Expected<AccountName> FakeProcesses::LookupAccount(std::string_view securityId) {
  ++accountLookups;
  const auto found = accounts_.find(std::string(securityId));
  if (found == accounts_.end()) return Error::Runtime(errc::FileNotFound);
  return found->second;
}

void FakeProcesses::LetImageGo(uint32_t id) {
  const auto found = running_.find(id);
  if (found == running_.end() || !found->second.holdsLock) return;
  found->second.holdsLock = false;
  ReleaseImage(found->second.path);
}

void FakeProcesses::SetStarting(uint32_t id, bool starting) {
  if (auto found = running_.find(id); found != running_.end()) found->second.starting = starting;
}

void FakeProcesses::SetModules(uint32_t id, std::vector<std::string> modules) {
  if (auto found = running_.find(id); found != running_.end()) found->second.modules = std::move(modules);
}

void FakeProcesses::SetModulesUnreadable(uint32_t id, bool unreadable) {
  if (auto found = running_.find(id); found != running_.end()) found->second.modulesUnreadable = unreadable;
}

std::vector<uint32_t> FakeProcesses::ThreadIdsOf(uint32_t id) const {
  std::vector<uint32_t> ids;
  if (auto found = running_.find(id); found != running_.end()) {
    for (const Thread& thread : found->second.threads) ids.push_back(thread.id);
  }
  return ids;
}

std::optional<uint32_t> FakeProcesses::SuspendCountOf(uint32_t threadId) const {
  for (const auto& [id, process] : running_) {
    for (const Thread& thread : process.threads) {
      if (thread.id == threadId) return thread.suspendCount;
    }
  }
  return std::nullopt;
}

bool FakeProcesses::IsSuspended(uint32_t id) const {
  const auto found = running_.find(id);
  if (found == running_.end() || found->second.threads.empty()) return false;
  return std::all_of(found->second.threads.begin(), found->second.threads.end(),
                     [](const Thread& thread) { return thread.suspendCount > 0; });
}

uint32_t FakeProcesses::AddThread(uint32_t id) {
  const auto found = running_.find(id);
  if (found == running_.end()) return 0;
  const uint32_t threadId = nextThreadId_;
  nextThreadId_ += 4;
  found->second.threads.push_back(Thread{threadId, 0});
  found->second.entry.threadCount = static_cast<uint32_t>(found->second.threads.size());
  return threadId;
}

std::optional<uint32_t> FakeProcesses::ExitCodeOf(uint32_t id) const {
  const auto found = exitCodes_.find(id);
  if (found == exitCodes_.end()) return std::nullopt;
  return found->second;
}

void FakeProcesses::ReleaseImage(const std::string& path) {
  if (files_ == nullptr) return;
  for (const auto& [id, other] : running_) {
    if (other.holdsLock && SamePath(other.path, path)) return;
  }
  (void)files_->Unlock(path);
}

}  // namespace platform::fake
