// The one window class of the backend: `this` is stored at WM_NCCREATE and a
// noexcept window procedure forwards to the object's handler. Exceptions thrown by
// handlers are kept and rethrown by the loop once the platform's call has returned.
#pragma once

#include <exception>

#include <windows.h>

#include "base/win32/OwnedHandle.h"

namespace ui::win32 {

class BaseWindow {
 public:
  BaseWindow() = default;
  virtual ~BaseWindow();
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  HWND Hwnd() const { return hwnd_.Get(); }

  /// The object behind one of our windows; none for any other window.
  static BaseWindow* FromHwnd(HWND hwnd);
  /// Rethrows an exception a handler threw inside a window procedure, if any.
  static void RethrowPending();
  /// Keyboard navigation that a top-level window does itself, before the system's
  /// dialog keys: true when it took the key message `msg`.
  virtual bool HandleNavigationKey(const MSG& msg) {
    (void)msg;
    return false;
  }

 protected:
  /// Creates the window (class "KestrixWindow"); false when the system refuses.
  bool Create(DWORD exStyle, DWORD style, const wchar_t* title, int x, int y, int width, int height, HWND parent,
              HMENU idOrMenu);
  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcW(Hwnd(), msg, wParam, lParam); }

 private:
  static ATOM ClassAtom();
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
  base::win32::OwnedWindow hwnd_;
  static std::exception_ptr pending_;
};

}  // namespace ui::win32
