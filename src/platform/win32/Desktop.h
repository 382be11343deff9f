// The desktop through user32: the settings-change broadcast and LockWindowUpdate.
#pragma once

#include "platform/Desktop.h"

namespace platform::win32 {

class Desktop final : public platform::Desktop {
 public:
  /// SendMessageTimeoutW to HWND_BROADCAST with WM_SETTINGCHANGE and SMTO_ABORTIFHUNG.
  void BroadcastSettingChange(uint32_t action, uint32_t timeoutMs) override;
  /// LockWindowUpdate(GetDesktopWindow()); LockWindowUpdate(NULL) when released.
  std::unique_ptr<DrawingLock> LockDesktopDrawing() override;
};

}  // namespace platform::win32
