// Input for another process's windows: clicks, mouse moves, typing, keys, tray messages.
#pragma once

#include <optional>
#include <string>

#include "Window.h"

namespace e2e {

enum class MouseButton { Left, Right };
enum class TypeMode {
  SetText,  ///< WM_SETTEXT, with EN_CHANGE as a user's edit would raise it
  Chars,    ///< selects everything, then one WM_CHAR per character
};

/// Posts BM_CLICK to a native button (check boxes and option buttons too). Posted, so a
/// click that opens a modal box returns at once. Throws DriverError when the window is
/// gone or is not a button.
void ClickButton(const Window& button);

/// Posts a mouse move, a button press and a release at `at` in client coordinates
/// (default: the centre), as a real click on a custom-drawn window would arrive.
/// Throws DriverError when the window is gone.
void Click(const Window& window, std::optional<POINT> at = std::nullopt, MouseButton button = MouseButton::Left);
/// Like Click, followed by the double-click message and a second release.
void DoubleClick(const Window& window, std::optional<POINT> at = std::nullopt);
/// Posts only the press (for pressed-state checks); pair it with MouseUp.
void MouseDown(const Window& window, std::optional<POINT> at = std::nullopt, MouseButton button = MouseButton::Left);
/// Posts only the release.
void MouseUp(const Window& window, std::optional<POINT> at = std::nullopt, MouseButton button = MouseButton::Left);
/// Posts a mouse move with no button held (hover).
void Hover(const Window& window, std::optional<POINT> at = std::nullopt);
/// Posts WM_MOUSELEAVE, as TrackMouseEvent reports the pointer leaving.
void Leave(const Window& window);

/// Replaces an edit control's text. With TypeMode::SetText the parent sees EN_CHANGE
/// once; with TypeMode::Chars once per character. Throws DriverError when the window
/// is gone, hung, or is not an edit control.
void TypeText(const Window& edit, const std::wstring& text, TypeMode mode = TypeMode::SetText);

/// Posts a key press and release (virtual-key code) to `window`.
void PressKey(const Window& window, UINT virtualKey);

/// Posts WM_COMMAND with a menu item's id to `owner`, as choosing that item does.
void PostMenuCommand(const Window& owner, int itemId);

/// The tray callback a program registered with Shell_NotifyIconW (its uCallbackMessage
/// posted to its tray window with the mouse message in lParam and the icon id in
/// wParam), as the shell sends it when the user clicks the icon. Throws DriverError
/// when the window is gone.
void PostTrayMessage(const Window& trayWindow, UINT callbackMessage, UINT mouseMessage, UINT iconId = 1);

/// The centre of a window's client area.
POINT ClientCentre(const Window& window);

}  // namespace e2e
