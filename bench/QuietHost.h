// The watch benches' host: no window, no output; it counts what a bench reads back,
// and notes when each program of a burst was examined.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protection/engine/ProtectionHost.h"

namespace bench {

class QuietHost final : public protection::ProtectionHost {
 public:
  using Clock = std::chrono::steady_clock;

  bool ProtectionOn() const override { return on; }
  void PumpEvents() override {}
  void ResetLookedAt() override {}
  // Once for each process whose file was read and fingerprinted.
  void CountLookedAt() override { ++examined; }
  // Once per signature record for each file checked: with a one-record store, once for
  // each examination of a process.
  void ShowCheckedPath(std::string_view path) override {
    const std::string_view name = path.substr(path.find_last_of("\\/") + 1);
    const std::lock_guard lock(mutex_);
    for (size_t i = 0; i < burstNames.size(); ++i) {
      if (name != burstNames[i]) continue;
      if (burstExamined_.size() < burstNames.size()) burstExamined_.resize(burstNames.size());
      if (!burstExamined_[i]) burstExamined_[i] = Clock::now();
    }
  }
  void ThreatFound(const protection::ThreatReport&) override {}
  void QuarantineFailed(const protection::ThreatReport&) override {}
  void FileDeleted(const protection::ThreatReport&) override {}
  void RaiseAlert() override {}
  void ThreatHandled(const protection::ThreatReport&) override { ++handled; }
  void ShowProcessCount(size_t) override {}
  void ModuleListRebuilt(const std::vector<std::string>&) override { ++moduleLists; }
  void FullPassFailed(const base::Error&) override {}

  /// When each program of the burst was first examined (none: not yet).
  std::vector<std::optional<Clock::time_point>> BurstExamined() {
    const std::lock_guard lock(mutex_);
    return burstExamined_;
  }
  size_t BurstExaminedCount() {
    const std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(burstExamined_.begin(), burstExamined_.end(), [](const auto& at) { return at.has_value(); }));
  }

  std::atomic<bool> on{true};
  std::atomic<int> handled{0};
  std::atomic<int> examined{0};
  std::atomic<int> moduleLists{0};
  /// The file names of the burst's programs (one each); set before the watch runs.
  std::vector<std::string> burstNames;

 private:
  std::mutex mutex_;
  std::vector<std::optional<Clock::time_point>> burstExamined_;
};

}  // namespace bench
