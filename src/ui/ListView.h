// A list view in report view: columns with width and alignment, rows with sub-items,
// check boxes, extended selection, small icons from an image list, tags, and
// sorting by a column's text.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ui/Control.h"
#include "ui/Icon.h"

namespace ui {

struct ColumnHeader {
  std::string text;
  int width = 100;  ///< pixels
  Alignment align = Alignment::Left;
  friend bool operator==(const ColumnHeader&, const ColumnHeader&) = default;
};

/// One row: the text of column 0, the texts of columns 1 and up, and its state.
struct ListItem {
  std::string text;
  std::vector<std::string> subItems;  ///< subItems[0] is column 1
  int smallIcon = -1;                 ///< index into the small image list; -1 for none
  bool checked = false;
  bool selected = false;
  std::string tag;
  /// What the row stands for (a process: its id and file), by which a selection is
  /// found again when the rows are made anew; empty for a row with no identity.
  std::string key;

  /// The text shown in `column` (0 = the row's text); empty beyond the sub-items.
  const std::string& Cell(int column) const;
};

enum class SortOrder { Ascending, Descending };

class ListView : public Control, private ImageListObserver {
 public:
  ListView(Container& parent, std::string name, int index = -1);
  ~ListView() override;
  ControlKind Kind() const override { return ControlKind::ListView; }

  // --- Columns ---
  const std::vector<ColumnHeader>& Columns() const { return columns_; }
  int AddColumn(std::string text, int width, Alignment align = Alignment::Left);
  void ClearColumns();

  // --- Rows ---
  int Count() const { return static_cast<int>(items_.size()); }
  /// The row at `index`; the caller keeps it inside 0..Count() − 1.
  const ListItem& Item(int index) const { return items_[static_cast<std::size_t>(index)]; }
  const std::vector<ListItem>& Items() const { return items_; }
  /// Adds a whole row and returns its index: the end, or its sorted place while
  /// the list is sorted.
  int AddItem(ListItem item);
  int AddItem(std::string text) { return AddItem(ListItem{std::move(text), {}, -1, false, false, {}, {}}); }
  /// Sets one cell (column 0 is the row's text). On a sorted list a change of the
  /// sort column moves the row. Out-of-range rows or columns are ignored.
  void SetCell(int row, int column, std::string text);
  void SetIcon(int row, int smallIcon);
  void SetTag(int row, std::string tag);
  void SetChecked(int row, bool checked);
  void SetSelected(int row, bool selected);
  void RemoveItem(int row);
  void Clear();
  /// Rows that are selected, in row order.
  std::vector<int> SelectedRows() const;
  /// The first selected row; -1 when none is.
  int FirstSelected() const;
  /// The row whose key is `key`; -1 when none is (and for an empty key).
  int FindKey(const std::string& key) const;

  // --- Refilling ---
  /// Empties the list for a fill that adds its rows again one by one. The keys of the
  /// selected rows are kept: until EndRefill a row added with one of them comes back
  /// selected, so a selection stays with what it stands for, never with a place. A
  /// choice of the user meanwhile replaces the kept keys. A refill begun during a
  /// refill also keeps the keys that one has not found yet.
  void BeginRefill();
  /// The fill is over: keys not found again are forgotten.
  void EndRefill();
  bool Refilling() const { return refilling_; }

  // --- Look ---
  bool CheckBoxes() const { return checkBoxes_; }
  void SetCheckBoxes(bool on);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool on);
  bool FullRowSelect() const { return fullRowSelect_; }
  bool GridLines() const { return gridLines_; }
  void SetFullRowSelect(bool on);
  void SetGridLines(bool on);
  /// The image list the rows' small icons come from; none detaches it. The list must
  /// outlive the binding (a destroyed list detaches itself).
  ImageList* SmallIcons() const { return smallIcons_; }
  void SetSmallIcons(ImageList* list);

  // --- Sorting ---
  bool Sorted() const { return sorted_; }
  int SortKey() const { return sortKey_; }
  SortOrder Order() const { return order_; }
  /// Sorts by the displayed text of `column` (case-insensitive for ASCII letters,
  /// numbers as text), keeping equal rows in their order; later rows go to their place.
  void SortBy(int column, SortOrder order);
  /// The column-click rule: sorted mode on, `column` the key, and the order flipped
  /// on every call, also when the column changes.
  void SortByColumnFlipping(int column);
  /// Leaves sorted mode; rows keep their current order.
  void SetUnsorted();

  // --- Events ---
  std::function<void(int column)> onColumnClick;
  std::function<void(int row)> onItemClick;
  std::function<void(int row)> onItemCheck;
  std::function<void()> onClick;
  std::function<void()> onDblClick;

  // --- User input (backends, tests) ---
  /// A click on a column header.
  void ColumnClickedByUser(int column);
  /// A click on a row: it becomes the only selected row (or is added to the selection
  /// with `extend` when multiple selection is on); raises onItemClick, then onClick.
  void RowClickedByUser(int row, bool extend = false);
  /// The user ticked or cleared a row's check box; raises onItemCheck.
  void CheckedByUser(int row, bool checked);
  /// The selection changed on screen (keyboard, rubber band): no events. A report that
  /// only repeats the row's state (the echo of a change from code) changes nothing.
  void SelectionChangedByUser(int row, bool selected);
  /// The backend saw a click whose selection it already reported: raises
  /// onItemClick (for a row) and onClick.
  void ClickReportedByBackend(int row);
  void DoubleClickReportedByBackend() { Raise(onDblClick); }

 private:
  void ImageListChanged(ImageList&) override { Notify(Property::ImageLists); }
  void ImageListDestroyed(ImageList& list) override;
  bool Less(const ListItem& a, const ListItem& b) const;
  int SortedPlace(const ListItem& item) const;
  void Resort();
  bool Valid(int row) const { return row >= 0 && row < Count(); }

  std::vector<ColumnHeader> columns_;
  std::vector<ListItem> items_;
  bool checkBoxes_ = false;
  bool multiSelect_ = true;
  bool fullRowSelect_ = true;
  bool gridLines_ = true;
  ImageList* smallIcons_ = nullptr;
  bool sorted_ = false;
  int sortKey_ = 0;
  SortOrder order_ = SortOrder::Ascending;
  bool refilling_ = false;
  std::set<std::string> wantedKeys_;
};

}  // namespace ui
