// Posted mouse and keyboard messages, and typing by WM_SETTEXT or WM_CHAR.
#include "Input.h"

namespace e2e {

namespace {

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

POINT At(const Window& window, std::optional<POINT> at) { return at ? *at : ClientCentre(window); }

void RequireClass(const Window& window, const wchar_t* className, const char* action) {
  if (!window.Exists()) throw DriverError(std::string(action) + ": the window is gone");
  if (lstrcmpiW(window.ClassName().c_str(), className) != 0)
    throw DriverError(std::string(action) + ": expected a window of class \"" + Utf8(className) + "\", got " +
                      window.Describe());
}

}  // namespace

POINT ClientCentre(const Window& window) {
  SIZE size = window.ClientSize();
  return POINT{size.cx / 2, size.cy / 2};
}

void ClickButton(const Window& button) {
  RequireClass(button, L"Button", "ClickButton");
  button.Post(BM_CLICK);
}

void MouseDown(const Window& window, std::optional<POINT> at, MouseButton button) {
  POINT p = At(window, at);
  bool left = button == MouseButton::Left;
  window.Post(left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, left ? MK_LBUTTON : MK_RBUTTON, Point(p));
}

void MouseUp(const Window& window, std::optional<POINT> at, MouseButton button) {
  window.Post(button == MouseButton::Left ? WM_LBUTTONUP : WM_RBUTTONUP, 0, Point(At(window, at)));
}

void Hover(const Window& window, std::optional<POINT> at) { window.Post(WM_MOUSEMOVE, 0, Point(At(window, at))); }

void Leave(const Window& window) { window.Post(WM_MOUSELEAVE); }

void Click(const Window& window, std::optional<POINT> at, MouseButton button) {
  POINT p = At(window, at);
  Hover(window, p);
  MouseDown(window, p, button);
  MouseUp(window, p, button);
}

void DoubleClick(const Window& window, std::optional<POINT> at) {
  POINT p = At(window, at);
  Click(window, p);
  window.Post(WM_LBUTTONDBLCLK, MK_LBUTTON, Point(p));
  window.Post(WM_LBUTTONUP, 0, Point(p));
}

void TypeText(const Window& edit, const std::wstring& text, TypeMode mode) {
  RequireClass(edit, L"Edit", "TypeText");
  if (mode == TypeMode::SetText) {
    // The system copies WM_SETTEXT's string into the other process.
    if (!edit.Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())))
      throw DriverError("the edit control refused the text: " + edit.Describe());
    // A single-line edit raises EN_CHANGE for WM_SETTEXT itself; a multi-line one does
    // not, though a user's typing would.
    if (GetWindowLongPtrW(edit.Handle(), GWL_STYLE) & ES_MULTILINE)
      edit.Parent().Send(WM_COMMAND, MAKEWPARAM(edit.ControlId(), EN_CHANGE), reinterpret_cast<LPARAM>(edit.Handle()));
    return;
  }
  edit.Send(EM_SETSEL, 0, -1);
  if (text.empty()) {
    edit.Send(WM_CHAR, VK_BACK, 1);
    return;
  }
  for (wchar_t c : text) edit.Send(WM_CHAR, c, 1);
}

void PressKey(const Window& window, UINT virtualKey) {
  UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  window.Post(WM_KEYDOWN, virtualKey, 1 | (static_cast<LPARAM>(scan) << 16));
  window.Post(WM_KEYUP, virtualKey, 1 | (static_cast<LPARAM>(scan) << 16) | (LPARAM{3} << 30));
}

void PostMenuCommand(const Window& owner, int itemId) { owner.Post(WM_COMMAND, MAKEWPARAM(itemId, 0), 0); }

void PostTrayMessage(const Window& trayWindow, UINT callbackMessage, UINT mouseMessage, UINT iconId) {
  trayWindow.Post(callbackMessage, iconId, static_cast<LPARAM>(mouseMessage));
}

}  // namespace e2e
