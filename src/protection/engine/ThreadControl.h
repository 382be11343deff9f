// Freezing and thawing other programs, and the executables they run from.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Processes.h"

namespace protection {

/// A running process and the full path of its main executable.
struct ProcessImage {
  uint32_t id = 0;
  std::string path;
  friend bool operator==(const ProcessImage&, const ProcessImage&) = default;
};

/// The thread and process routines the protection and the firewall share (ending a
/// process is processes::ProcessControl's). Nothing here shows anything; a platform call
/// that fails is skipped. Pid 0 and the calling program are never suspended.
class ThreadControl {
 public:
  explicit ThreadControl(platform::Processes& processes) : processes_(processes) {}

  /// Fills ThreadList() with the threads that the process owns now; gives the index
  /// of the last one, or -1 when there is none (the list then holds nothing).
  int ListThreads(uint32_t processId);
  const std::vector<platform::ThreadEntry>& ThreadList() const { return threadList_; }

  /// Suspends the thread once more; false when it could not be (no such thread, ours).
  bool SuspendThreadById(uint32_t threadId);
  /// Resumes the thread once; false when it could not be.
  bool ResumeThreadById(uint32_t threadId);

  /// Suspends every thread of the process once and gives the ids of those whose
  /// suspend succeeded, which are what ResumeThreads must be given back (a thread
  /// suspended by anyone else is never resumed by us). Pid 0, the calling program and
  /// every process where the system suspends no threads (Linux) give none.
  std::vector<uint32_t> SuspendProcessThreads(uint32_t processId);
  /// Resumes each of these threads once.
  void ResumeThreads(std::span<const uint32_t> threadIds);

  /// SuspendProcessThreads for several processes at once, from one listing of the
  /// system's threads: the ids of the threads suspended, by process (a process with
  /// none is not named). Where the system suspends no threads (Linux) nothing is
  /// listed and none are given.
  std::unordered_map<uint32_t, std::vector<uint32_t>> SuspendThreadsOfProcesses(std::span<const uint32_t> processIds);

  /// Every process whose main executable can be read, with that path at full length,
  /// in the order of the id list. `yield` runs once after the ids are read.
  std::vector<ProcessImage> ListProcessImagePaths(const std::function<void()>& yield = {});

 private:
  bool IsUntouchable(uint32_t processId) const;

  platform::Processes& processes_;
  std::vector<platform::ThreadEntry> threadList_;
};

}  // namespace protection
