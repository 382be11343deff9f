// Windows of another process: finding top-level windows and children, reading texts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Wait.h"

#include <windows.h>

namespace e2e {

/// What a window must have to be found; unset fields match anything. Class names
/// compare without regard to case (as Windows compares them), texts exactly.
struct Match {
  std::optional<std::wstring> className;
  std::optional<std::wstring> text;
  std::optional<std::wstring> textContains;
  std::optional<int> controlId;
  bool visibleOnly = false;

  bool Matches(HWND hwnd) const;
  /// For failure messages, e.g. `class "Button" text "确定"`.
  std::string Describe() const;
};

/// A window handle with the reads and waits a test needs. It does not own the window.
/// Every message it sends has a timeout, so a hung program gives a DriverError.
class Window {
 public:
  Window() = default;
  explicit Window(HWND hwnd) : hwnd_(hwnd) {}

  HWND Handle() const { return hwnd_; }
  explicit operator bool() const { return hwnd_ != nullptr; }
  bool operator==(const Window& other) const = default;
  /// False once the window has been destroyed.
  bool Exists() const;
  DWORD Pid() const;
  std::wstring ClassName() const;
  int ControlId() const;
  bool IsVisible() const;
  bool IsEnabled() const;
  /// The window's rectangle on the screen. Throws DriverError when it is gone.
  RECT ScreenRect() const;
  /// Width and height of the client area. Throws DriverError when it is gone.
  SIZE ClientSize() const;
  Window Parent() const;

  /// The text by WM_GETTEXT (an edit's contents, a button's or window's caption).
  /// Throws DriverError when the window is gone or does not answer within `timeout`.
  std::wstring Text(Millis timeout = kMessageTimeout) const;
  /// The caption the system keeps for the window (GetWindowTextW): no message is sent
  /// to another process, so it answers even while the program hangs.
  std::wstring Caption() const;

  /// Sends a message and returns its result. Throws DriverError when the window is gone
  /// or does not answer within `timeout`.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, Millis timeout = kMessageTimeout) const;
  /// Posts a message (the way to start anything that may open a modal window).
  /// Throws DriverError when it cannot be posted.
  void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  /// Descendants (depth first, each level in z-order) that satisfy `match`.
  std::vector<Window> FindChildren(const Match& match = {}) const;
  /// The first descendant that satisfies `match`, if any.
  std::optional<Window> TryChild(const Match& match) const;
  /// The first descendant that satisfies `match`. Throws DriverError listing the
  /// descendants when there is none.
  Window Child(const Match& match) const;
  /// The direct child with control id `id`. Throws DriverError when there is none.
  Window ChildById(int id) const;
  /// The direct children in z-order, the topmost first.
  std::vector<Window> DirectChildren() const;
  /// The direct child at `index` of the z-order (0 = topmost). Throws DriverError when
  /// there are not that many children.
  Window ChildAt(size_t index) const;
  /// Waits until a descendant that satisfies `match` exists. Throws DriverError on timeout.
  Window WaitForChild(const Match& match, Millis timeout = kDefaultTimeout) const;

  /// Waits until Text() equals `expected`. Throws DriverError, naming the last text
  /// seen, on timeout.
  void WaitForText(const std::wstring& expected, Millis timeout = kDefaultTimeout) const;
  /// Waits until the window is visible (or, with `visible` false, hidden or gone).
  void WaitForVisible(bool visible = true, Millis timeout = kDefaultTimeout) const;
  /// Waits until the window has been destroyed. Throws DriverError on timeout.
  void WaitUntilGone(Millis timeout = kDefaultTimeout) const;

  /// One line for failure messages: handle, class, caption, id, visibility.
  std::string Describe() const;

 private:
  void RequireExists(const char* action) const;
  HWND hwnd_ = nullptr;
};

/// The top-level windows of process `pid` that satisfy `match`, in z-order.
std::vector<Window> TopWindows(DWORD pid, const Match& match = {});
/// Waits until process `pid` has a top-level window that satisfies `match` and returns
/// it. Throws DriverError listing the process's windows when none appears in time.
Window WaitForTopWindow(DWORD pid, const Match& match, Millis timeout = kDefaultTimeout);
/// Every top-level window of `pid`, one line each, for failure messages.
std::string DescribeTopWindows(DWORD pid);
/// A window's descendants, one line each, for failure messages.
std::string DescribeChildren(const Window& parent);

}  // namespace e2e
