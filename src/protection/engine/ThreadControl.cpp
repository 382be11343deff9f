// Freezing and thawing other programs, and the executables they run from.
#include "protection/engine/ThreadControl.h"

#include <algorithm>

namespace protection {

// Suspends and resumes the threads of other programs and lists the executables that processes run
// from. Suspending collects the ids of the threads that really were suspended, and the caller
// hands those back to ResumeThreads, which undoes one suspend for each. Both process-wide suspend
// routines refuse pid 0 and the calling process, since a program that froze its own threads could
// not go on to thaw them.
bool ThreadControl::IsUntouchable(uint32_t processId) const {
  return processId == 0 || processId == processes_.CurrentProcessId();
}

// The old list is replaced even when the listing fails, so a failure and a process without threads
// both give -1. Three threads give 2, the bound SuspendProcessThreads loops to.
int ThreadControl::ListThreads(uint32_t processId) {
  auto threads = processes_.ThreadsOf(processId);
  threadList_ = threads ? std::move(*threads) : std::vector<platform::ThreadEntry>();
  return static_cast<int>(threadList_.size()) - 1;
}

bool ThreadControl::SuspendThreadById(uint32_t threadId) { return processes_.SuspendThread(threadId).ok(); }

bool ThreadControl::ResumeThreadById(uint32_t threadId) { return processes_.ResumeThread(threadId).ok(); }

std::vector<uint32_t> ThreadControl::SuspendProcessThreads(uint32_t processId) {
  std::vector<uint32_t> suspended;
  if (IsUntouchable(processId)) return suspended;
  const int last = ListThreads(processId);
  for (int i = 0; i <= last; ++i) {
    const platform::ThreadEntry& thread = threadList_[static_cast<size_t>(i)];
    // Only a successful suspend is recorded: resuming a thread that was not suspended here could
    // undo somebody else's suspend.
    if (thread.ownerId == processId && SuspendThreadById(thread.id)) suspended.push_back(thread.id);
  }
  return suspended;
}

std::unordered_map<uint32_t, std::vector<uint32_t>> ThreadControl::SuspendThreadsOfProcesses(
    std::span<const uint32_t> processIds) {
  std::unordered_map<uint32_t, std::vector<uint32_t>> suspended;
  if (!processes_.SuspendsThreads()) return suspended;
  std::vector<uint32_t> wanted;
  for (uint32_t id : processIds) {
    if (!IsUntouchable(id)) wanted.push_back(id);
  }
  if (wanted.empty()) return suspended;
  auto threads = processes_.ThreadsOfProcesses(wanted);
  if (!threads) return suspended;
  for (const platform::ThreadEntry& thread : *threads) {
    if (std::find(wanted.begin(), wanted.end(), thread.ownerId) == wanted.end()) continue;
    if (SuspendThreadById(thread.id)) suspended[thread.ownerId].push_back(thread.id);
  }
  return suspended;
}

void ThreadControl::ResumeThreads(std::span<const uint32_t> threadIds) {
  for (uint32_t id : threadIds) (void)ResumeThreadById(id);
}

std::vector<ProcessImage> ThreadControl::ListProcessImagePaths(const std::function<void()>& yield) {
  std::vector<ProcessImage> images;
  auto ids = processes_.ProcessIds();
  // Runs even when the listing failed. A process may end meanwhile; one that no longer opens is
  // skipped below.
  if (yield) yield();
  if (!ids) return images;
  for (uint32_t id : *ids) {
    auto process = processes_.OpenProcess(id, platform::ProcessAccess::Query);
    if (!process) continue;
    auto path = (*process)->MainImagePath();
    if (path && !path->empty()) images.push_back(ProcessImage{id, std::move(*path)});
  }
  return images;
}

}  // namespace protection
