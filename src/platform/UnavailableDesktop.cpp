// The desktop of a platform without windows.
#include "platform/Desktop.h"

namespace platform {
namespace {

class NoLock final : public DrawingLock {};

class NoDesktop final : public Desktop {
 public:
  void BroadcastSettingChange(uint32_t, uint32_t) override {}
  std::unique_ptr<DrawingLock> LockDesktopDrawing() override { return std::make_unique<NoLock>(); }
};

}  // namespace

Desktop& UnavailableDesktop() {
  static NoDesktop desktop;
  return desktop;
}

}  // namespace platform
