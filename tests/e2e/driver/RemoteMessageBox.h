// Message boxes of the program under test: find one, read it, answer it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Window.h"

namespace e2e {

/// A message box (dialog class "#32770") shown by the program under test.
class MessageBoxWindow {
 public:
  explicit MessageBoxWindow(Window dialog) : dialog_(dialog) {}
  const Window& GetWindow() const { return dialog_; }
  std::wstring Caption() const { return dialog_.Caption(); }
  /// The message (the static control with id 0xFFFF). Throws DriverError when the box
  /// has gone or has no message control.
  std::wstring Text() const;
  /// The captions of its push buttons, in the order they are laid out.
  std::vector<std::wstring> ButtonTexts() const;
  /// Whether it has a button with `id` (IDOK, IDCANCEL, IDYES, IDNO, …).
  bool HasButton(int id) const;
  /// Presses the button with `id` (BM_CLICK, posted) and waits until the box has gone.
  /// Throws DriverError when it has no such button or does not close in time.
  void Press(int id, Millis timeout = kDefaultTimeout) const;

 private:
  MessageBoxWindow() = default;
  Window dialog_;
};

/// The message boxes of process `pid` now in view; with `caption`, only those with that
/// caption.
std::vector<MessageBoxWindow> FindMessageBoxes(DWORD pid, const std::optional<std::wstring>& caption = std::nullopt);
/// Waits until process `pid` shows a message box (with `caption`, when given). Throws
/// DriverError listing the process's windows when none appears in time.
MessageBoxWindow WaitForMessageBox(DWORD pid, const std::optional<std::wstring>& caption = std::nullopt,
                                   Millis timeout = kDefaultTimeout);

}  // namespace e2e
