// Pop-up menus through the keyboard of the program's menu loop.
#include "PopupMenu.h"

#include "Input.h"

namespace e2e {

void PopupMenu::Choose(int position, Millis timeout) const {
  if (position < 0) throw DriverError("no menu item at position " + std::to_string(position));
  // The menu loop takes keys from its thread's queue whichever window they name.
  PressKey(window_, VK_HOME);
  for (int i = 0; i < position; ++i) PressKey(window_, VK_DOWN);
  PressKey(window_, VK_RETURN);
  window_.WaitUntilGone(timeout);
}

void PopupMenu::Dismiss(Millis timeout) const {
  // A menu closes by itself when its loop loses the pointer (under Wine, while another
  // program such as the screenshot tool grabs the screen): then it is dismissed already.
  try {
    PressKey(window_, VK_ESCAPE);
  } catch (const DriverError&) {
    if (window_.Exists()) throw;
  }
  window_.WaitUntilGone(timeout);
}

PopupMenu WaitForPopupMenu(DWORD pid, Millis timeout) {
  return PopupMenu(WaitForTopWindow(pid, Match{.className = L"#32768", .visibleOnly = true}, timeout));
}

}  // namespace e2e
