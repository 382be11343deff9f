// Every private window message of the Win32 backend, in one place.
#pragma once

#include <windows.h>

namespace ui::win32 {

/// The tray icon's callback: lParam carries the mouse message over the icon.
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;
/// Wakes the loop's window to run one posted action.
inline constexpr UINT kPostedActionMessage = WM_APP + 2;
/// Wakes a waiting GetMessage after Quit so the loop can return.
inline constexpr UINT kQuitWakeMessage = WM_APP + 3;

}  // namespace ui::win32
