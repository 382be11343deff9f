// Pop-up menus (the tray menu) of the program under test: find one, choose from it.
#pragma once

#include "Window.h"

namespace e2e {

/// A shown pop-up menu (window class "#32768"). The program is inside its menu loop,
/// which reads the keyboard, so choosing posts Home, Down… and Enter as a user would.
/// Its items cannot be read from here: Wine keeps a menu inside its own process (a
/// screenshot shows them).
class PopupMenu {
 public:
  explicit PopupMenu(Window window) : window_(window) {}
  const Window& GetWindow() const { return window_; }

  /// Chooses the item at `position`, counting from 0 the items the arrow keys stop on
  /// (every item but separators; greyed ones count), and waits until the menu has
  /// closed. A greyed item closes the menu with no choice; a position past the end wraps
  /// round to the top. Throws DriverError when the menu stays open or the program hangs.
  void Choose(int position, Millis timeout = kDefaultTimeout) const;
  /// Closes the menu without a choice (Escape); a menu that has closed by itself counts
  /// as dismissed. Throws DriverError when it stays open.
  void Dismiss(Millis timeout = kDefaultTimeout) const;

 private:
  Window window_;
};

/// Waits until process `pid` shows a pop-up menu. Throws DriverError on timeout.
PopupMenu WaitForPopupMenu(DWORD pid, Millis timeout = kDefaultTimeout);

}  // namespace e2e
