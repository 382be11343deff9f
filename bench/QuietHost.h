// The watch benches' host: no window, no output; it counts what a bench reads back.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "protection/engine/ProtectionHost.h"

namespace bench {

class QuietHost final : public protection::ProtectionHost {
 public:
  bool ProtectionOn() const override { return on; }
  void PumpEvents() override {}
  void ResetLookedAt() override {}
  void CountLookedAt() override {}
  void ShowCheckedPath(std::string_view) override {}
  void ThreatFound(const protection::ThreatReport&) override {}
  void QuarantineFailed(const protection::ThreatReport&) override {}
  void FileDeleted(const protection::ThreatReport&) override {}
  void RaiseAlert() override {}
  void ThreatHandled(const protection::ThreatReport&) override { ++handled; }
  void ShowProcessCount(size_t) override {}
  // Each examination of a new process lists the modules of all.
  void ModuleListRebuilt(const std::vector<std::string>&) override { ++examined; }
  void FullPassFailed(const base::Error&) override {}
  std::atomic<bool> on{true};
  std::atomic<int> handled{0};
  std::atomic<int> examined{0};
};

}  // namespace bench
