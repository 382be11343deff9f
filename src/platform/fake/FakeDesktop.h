// A desktop that writes its broadcasts and drawing locks into a journal for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace platform::fake {

/// Journal lines: "broadcast <action> <timeout>", "lock desktop", "unlock desktop". A
/// lock taken while one is held holds nothing, as the system allows one at a time.
class FakeDesktop final : public platform::Desktop {
 public:
  explicit FakeDesktop(std::vector<std::string>* journal) : journal_(journal) {}
  void BroadcastSettingChange(uint32_t action, uint32_t timeoutMs) override;
  std::unique_ptr<DrawingLock> LockDesktopDrawing() override;

  bool DrawingLocked() const { return locked_; }

 private:
  class Lock;
  std::vector<std::string>* journal_;
  bool locked_ = false;
};

}  // namespace platform::fake
