// The tray icon's native side: the notification-area entry and a hidden window
// that receives its mouse messages through a private message.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "base/win32/OwnedHandle.h"
#include "ui/Backend.h"
#include "ui/TrayIcon.h"
#include "ui/win32/BaseWindow.h"

namespace ui::win32 {

class TrayWindow final : public TrayPeer, public BaseWindow {
 public:
  explicit TrayWindow(TrayIcon& icon);
  /// Removes the icon from the notification area.
  ~TrayWindow() override;
  void Update() override;
  /// False when the shell refused the icon (no notification area).
  bool Shown() const { return shown_; }

 private:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  NOTIFYICONDATAW Data(UINT flags);
  TrayIcon& icon_;
  base::win32::OwnedIcon hicon_;
  bool shown_ = false;
  UINT taskbarCreated_;
};

/// The hidden window that receives the mouse messages of a tray icon that is added.
HWND TrayWindowOf(const TrayIcon& icon);

}  // namespace ui::win32
