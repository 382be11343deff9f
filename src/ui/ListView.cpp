// List view rows, selection, check boxes and the sort by a column's text.
#include "ui/ListView.h"

#include <algorithm>

namespace ui {

namespace {
// Displayed texts compared as the list's sort does: ASCII letters without case,
// everything else by code point (UTF-8 byte order is code point order).
int CompareText(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}
}  // namespace

const std::string& ListItem::Cell(int column) const {
  static const std::string empty;
  if (column == 0) return text;
  if (column < 0 || static_cast<std::size_t>(column) > subItems.size()) return empty;
  return subItems[static_cast<std::size_t>(column - 1)];
}

ListView::ListView(Container& parent, std::string name, int index) : Control(parent, std::move(name), index) {
  SetBackColor(gfx::SystemColor(gfx::sys::Window));
}

ListView::~ListView() {
  if (smallIcons_) smallIcons_->RemoveObserver(this);
}

int ListView::AddColumn(std::string text, int width, Alignment align) {
  columns_.push_back(ColumnHeader{std::move(text), width, align});
  Notify(Property::Columns);
  return static_cast<int>(columns_.size()) - 1;
}

void ListView::ClearColumns() {
  columns_.clear();
  Notify(Property::Columns);
}

bool ListView::Less(const ListItem& a, const ListItem& b) const {
  int c = CompareText(a.Cell(sortKey_), b.Cell(sortKey_));
  return order_ == SortOrder::Ascending ? c < 0 : c > 0;
}

int ListView::SortedPlace(const ListItem& item) const {
  auto it = std::upper_bound(items_.begin(), items_.end(), item,
                             [this](const ListItem& a, const ListItem& b) { return Less(a, b); });
  return static_cast<int>(it - items_.begin());
}

void ListView::Resort() {
  std::stable_sort(items_.begin(), items_.end(), [this](const ListItem& a, const ListItem& b) { return Less(a, b); });
  Notify(Property::ItemsReordered);
}

int ListView::AddItem(ListItem item) {
  if (refilling_ && !item.key.empty() && wantedKeys_.count(item.key) != 0) item.selected = true;
  if (item.selected && !multiSelect_)
    for (auto& other : items_) other.selected = false;
  int at = sorted_ ? SortedPlace(item) : Count();
  items_.insert(items_.begin() + at, std::move(item));
  Notify(Property::ItemInserted, at);
  return at;
}

void ListView::SetCell(int row, int column, std::string text) {
  if (!Valid(row) || column < 0) return;
  ListItem& item = items_[static_cast<std::size_t>(row)];
  if (column == 0) {
    item.text = std::move(text);
  } else {
    if (item.subItems.size() < static_cast<std::size_t>(column)) item.subItems.resize(static_cast<std::size_t>(column));
    item.subItems[static_cast<std::size_t>(column - 1)] = std::move(text);
  }
  Notify(Property::ItemChanged, row);
  if (sorted_ && column == sortKey_) Resort();
}

void ListView::SetIcon(int row, int smallIcon) {
  if (!Valid(row)) return;
  items_[static_cast<std::size_t>(row)].smallIcon = smallIcon;
  Notify(Property::ItemChanged, row);
}

void ListView::SetTag(int row, std::string tag) {
  if (Valid(row)) items_[static_cast<std::size_t>(row)].tag = std::move(tag);
}

void ListView::SetChecked(int row, bool checked) {
  if (!Valid(row) || items_[static_cast<std::size_t>(row)].checked == checked) return;
  items_[static_cast<std::size_t>(row)].checked = checked;
  Notify(Property::ItemChanged, row);
}

void ListView::SetSelected(int row, bool selected) {
  if (!Valid(row)) return;
  if (selected && !multiSelect_) {
    for (int i = 0; i < Count(); ++i)
      if (i != row && items_[static_cast<std::size_t>(i)].selected) {
        items_[static_cast<std::size_t>(i)].selected = false;
        Notify(Property::Selection, i);
      }
  }
  if (items_[static_cast<std::size_t>(row)].selected == selected) return;
  items_[static_cast<std::size_t>(row)].selected = selected;
  Notify(Property::Selection, row);
}

void ListView::RemoveItem(int row) {
  if (!Valid(row)) return;
  items_.erase(items_.begin() + row);
  Notify(Property::ItemRemoved, row);
}

void ListView::Clear() {
  if (items_.empty()) return;
  items_.clear();
  Notify(Property::Items);
}

std::vector<int> ListView::SelectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].selected) rows.push_back(i);
  return rows;
}

int ListView::FirstSelected() const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].selected) return i;
  return -1;
}

int ListView::FindKey(const std::string& key) const {
  if (key.empty()) return -1;
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].key == key) return i;
  return -1;
}

void ListView::BeginRefill() {
  if (!refilling_) wantedKeys_.clear();
  for (const ListItem& item : items_)
    if (item.selected && !item.key.empty()) wantedKeys_.insert(item.key);
  refilling_ = true;
  Clear();
}

void ListView::EndRefill() {
  refilling_ = false;
  wantedKeys_.clear();
}

void ListView::SetCheckBoxes(bool on) {
  if (checkBoxes_ == on) return;
  checkBoxes_ = on;
  Notify(Property::Style);
}
void ListView::SetMultiSelect(bool on) {
  if (multiSelect_ == on) return;
  multiSelect_ = on;
  Notify(Property::Style);
}
void ListView::SetFullRowSelect(bool on) {
  if (fullRowSelect_ == on) return;
  fullRowSelect_ = on;
  Notify(Property::Style);
}
void ListView::SetGridLines(bool on) {
  if (gridLines_ == on) return;
  gridLines_ = on;
  Notify(Property::Style);
}

void ListView::SetSmallIcons(ImageList* list) {
  if (smallIcons_ == list) return;
  if (smallIcons_) smallIcons_->RemoveObserver(this);
  smallIcons_ = list;
  if (smallIcons_) smallIcons_->AddObserver(this);
  Notify(Property::ImageLists);
}

void ListView::ImageListDestroyed(ImageList& list) {
  if (smallIcons_ != &list) return;
  smallIcons_ = nullptr;
  Notify(Property::ImageLists);
}

void ListView::SortBy(int column, SortOrder order) {
  sorted_ = true;
  sortKey_ = column < 0 ? 0 : column;
  order_ = order;
  Resort();
}

void ListView::SortByColumnFlipping(int column) {
  SortBy(column, order_ == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending);
}

void ListView::SetUnsorted() { sorted_ = false; }

void ListView::ColumnClickedByUser(int column) { Raise(onColumnClick, column); }

void ListView::RowClickedByUser(int row, bool extend) {
  if (Valid(row)) {
    wantedKeys_.clear();
    if (!extend || !multiSelect_) {
      for (int i = 0; i < Count(); ++i)
        if (i != row && items_[static_cast<std::size_t>(i)].selected) {
          items_[static_cast<std::size_t>(i)].selected = false;
          Notify(Property::Selection, i);
        }
    }
    if (!items_[static_cast<std::size_t>(row)].selected) {
      items_[static_cast<std::size_t>(row)].selected = true;
      Notify(Property::Selection, row);
    }
    Raise(onItemClick, row);
  }
  Raise(onClick);
}

void ListView::CheckedByUser(int row, bool checked) {
  if (!Valid(row) || items_[static_cast<std::size_t>(row)].checked == checked) return;
  items_[static_cast<std::size_t>(row)].checked = checked;
  Raise(onItemCheck, row);
}

void ListView::ClickReportedByBackend(int row) {
  if (Valid(row)) Raise(onItemClick, row);
  Raise(onClick);
}

void ListView::SelectionChangedByUser(int row, bool selected) {
  if (!Valid(row) || items_[static_cast<std::size_t>(row)].selected == selected) return;
  items_[static_cast<std::size_t>(row)].selected = selected;
  wantedKeys_.clear();
}

}  // namespace ui
