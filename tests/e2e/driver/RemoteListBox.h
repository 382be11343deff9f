// Reading and choosing the items of another process's list box (LISTBOX).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Wait.h"
#include "Window.h"

namespace e2e {

/// A single-selection list box of the program under test. Every call throws DriverError when the control is
/// gone or hangs.
class ListBox {
 public:
  /// Throws DriverError when `window` is not a list box.
  explicit ListBox(Window window);
  const Window& GetWindow() const { return window_; }

  int ItemCount() const;
  /// Throws DriverError when `item` is out of range.
  std::wstring ItemText(int item) const;
  std::vector<std::wstring> Items() const;
  /// The index of the first item with exactly `text`, or -1.
  int FindItem(const std::wstring& text) const;
  /// The selected item, if any.
  std::optional<int> Selected() const;

  /// Scrolls `item` into view and clicks it with the mouse, so the owner hears of the
  /// change as from a user (LBN_SELCHANGE); waits until the list shows it selected.
  void Choose(int item) const;
  /// Waits until the list holds `count` items. Throws DriverError with the last count.
  void WaitForItemCount(int count, Millis timeout = kDefaultTimeout) const;

 private:
  void RequireItem(int item) const;
  Window window_;
};

}  // namespace e2e
