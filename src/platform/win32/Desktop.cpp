// The desktop through user32.
#include "platform/win32/Desktop.h"

#include <windows.h>

namespace platform::win32 {
namespace {

class WindowUpdateLock final : public DrawingLock {
 public:
  explicit WindowUpdateLock(bool locked) : locked_(locked) {}
  ~WindowUpdateLock() override {
    // Unlocking when the lock failed would release another program's lock.
    if (locked_) LockWindowUpdate(nullptr);
  }

 private:
  bool locked_;
};

}  // namespace

void Desktop::BroadcastSettingChange(uint32_t action, uint32_t timeoutMs) {
  DWORD_PTR result = 0;
  (void)SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, action, 0, SMTO_ABORTIFHUNG, timeoutMs, &result);
}

std::unique_ptr<DrawingLock> Desktop::LockDesktopDrawing() {
  HWND desktop = GetDesktopWindow();
  return std::make_unique<WindowUpdateLock>(desktop != nullptr && LockWindowUpdate(desktop) != FALSE);
}

}  // namespace platform::win32
