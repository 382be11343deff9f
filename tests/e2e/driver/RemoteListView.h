// Reading and setting the rows of another process's list view (SysListView32).
#pragma once

#include <string>
#include <vector>

#include "Window.h"

namespace e2e {

/// A list view of the program under test. Texts travel through a buffer allocated in
/// that process, so they arrive as the control holds them (Chinese included). Every
/// call throws DriverError when the control is gone or hangs.
class ListView {
 public:
  /// Throws DriverError when `window` is not a list view.
  explicit ListView(Window window);
  const Window& GetWindow() const { return window_; }

  int ItemCount() const;
  int ColumnCount() const;
  /// The column headings, left to right.
  std::vector<std::wstring> ColumnTitles() const;
  /// The text of `item`'s column `subItem` (0: the item's own text). Throws
  /// DriverError when `item` is out of range.
  std::wstring ItemText(int item, int subItem = 0) const;
  /// Every column of one row.
  std::vector<std::wstring> Row(int item) const;
  /// Every row.
  std::vector<std::vector<std::wstring>> Rows() const;
  /// The first row whose column `subItem` equals `text`, or -1.
  int FindRow(const std::wstring& text, int subItem = 0) const;

  /// The check box of `item` (LVS_EX_CHECKBOXES).
  bool IsChecked(int item) const;
  /// Ticks or clears the check box of `item`; the owner is told as for a user's click
  /// (LVN_ITEMCHANGED).
  void SetChecked(int item, bool checked) const;
  bool IsSelected(int item) const;
  /// Selects (and focuses) `item`, or clears its selection; the owner gets LVN_ITEMCHANGED.
  void Select(int item, bool selected = true) const;
  /// Indices of the selected rows, in order.
  std::vector<int> SelectedItems() const;
  /// The whole row's rectangle in the list's client coordinates.
  RECT ItemRect(int item) const;

  /// Waits until the list holds `count` rows. Throws DriverError with the last count.
  void WaitForItemCount(int count, Millis timeout = kDefaultTimeout) const;

 private:
  void RequireItem(int item) const;
  void SetState(int item, UINT state, UINT mask) const;
  Window window_;
};

}  // namespace e2e
