// List view rows across processes: LVITEMW and its text buffer live in the other process.
#include "RemoteListView.h"

#include <commctrl.h>

#include "RemoteMemory.h"

namespace e2e {

namespace {

// Reads and changes a list view in another process. The LVM_ messages used here for texts, states
// and rectangles carry a pointer that must be valid in that process, so each such call allocates a
// RemoteMemory block, writes the request there, sends the block's address and reads any answer
// back. Where a text is wanted, its buffer lies directly behind the structure in the same block.
// Row, Rows and FindRow are built from ItemText, and both SetChecked and Select go through
// SetState.
constexpr size_t kTextChars = 1024;

}  // namespace

ListView::ListView(Window window) : window_(window) {
  if (!window_.Exists() || lstrcmpiW(window_.ClassName().c_str(), WC_LISTVIEWW) != 0)
    throw DriverError("not a list view: " + window_.Describe());
}

int ListView::ItemCount() const { return static_cast<int>(window_.Send(LVM_GETITEMCOUNT)); }

int ListView::ColumnCount() const {
  // The header is a window of its own that holds the columns; a list without one counts as having
  // 0 columns.
  Window header(reinterpret_cast<HWND>(window_.Send(LVM_GETHEADER)));
  return header ? static_cast<int>(header.Send(HDM_GETITEMCOUNT)) : 0;
}

std::vector<std::wstring> ListView::ColumnTitles() const {
  std::vector<std::wstring> titles;
  int count = ColumnCount();
  RemoteMemory memory(window_.Pid(), sizeof(LVCOLUMNW) + kTextChars * sizeof(wchar_t));
  for (int i = 0; i < count; ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    // This address is meaningful only in the list's process; the driver must never follow it
    // itself.
    column.pszText = static_cast<wchar_t*>(memory.At(sizeof column));
    column.cchTextMax = kTextChars;
    memory.Write(0, &column, sizeof column);
    if (!window_.Send(LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(memory.At()))) {
      // An empty title keeps the later titles at their column's index.
      titles.emplace_back();
      continue;
    }
    std::wstring text(kTextChars, L'\0');
    memory.Read(sizeof column, text.data(), kTextChars * sizeof(wchar_t));
    // Cuts the text at its terminator, since the whole buffer was read back.
    text.resize(wcsnlen(text.c_str(), kTextChars));
    titles.push_back(std::move(text));
  }
  return titles;
}

void ListView::RequireItem(int item) const {
  int count = ItemCount();
  if (item < 0 || item >= count)
    throw DriverError("row " + std::to_string(item) + " does not exist; the list has " + std::to_string(count) +
                      " rows: " + window_.Describe());
}

std::wstring ListView::ItemText(int item, int subItem) const {
  RequireItem(item);
  // Tries buffers of 1024, 4096, 16384 and 65536 characters. A length of 1023 fills the first one
  // and leads to a second try; at 65536 the text is taken as it comes, cut or not.
  for (size_t chars = kTextChars;; chars *= 4) {
    RemoteMemory memory(window_.Pid(), sizeof(LVITEMW) + chars * sizeof(wchar_t));
    LVITEMW request{};
    request.iSubItem = subItem;
    request.pszText = static_cast<wchar_t*>(memory.At(sizeof request));
    request.cchTextMax = static_cast<int>(chars);
    memory.Write(0, &request, sizeof request);
    auto length = static_cast<size_t>(window_.Send(LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(memory.At())));
    // A text that filled the buffer may have been cut: ask again with more room.
    if (length + 1 >= chars && chars < 65536) continue;
    std::wstring text(std::min(length, chars - 1), L'\0');
    memory.Read(sizeof request, text.data(), text.size() * sizeof(wchar_t));
    return text;
  }
}

std::vector<std::wstring> ListView::Row(int item) const {
  std::vector<std::wstring> row;
  // A list without a header still yields one column, the item's own text.
  int columns = std::max(ColumnCount(), 1);
  for (int sub = 0; sub < columns; ++sub) row.push_back(ItemText(item, sub));
  return row;
}

std::vector<std::vector<std::wstring>> ListView::Rows() const {
  std::vector<std::vector<std::wstring>> rows;
  int count = ItemCount();
  for (int i = 0; i < count; ++i) rows.push_back(Row(i));
  return rows;
}

int ListView::FindRow(const std::wstring& text, int subItem) const {
  int count = ItemCount();
  // The comparison is exact, including case, and stops at the first match. Each row costs at least
  // one remote allocation and several messages, so long lists are slow to search.
  for (int i = 0; i < count; ++i)
    if (ItemText(i, subItem) == text) return i;
  return -1;
}

bool ListView::IsChecked(int item) const {
  RequireItem(item);
  // The state image index is 1 for a clear box and 2 for a ticked one.
  auto state = static_cast<UINT>(window_.Send(LVM_GETITEMSTATE, item, LVIS_STATEIMAGEMASK));
  // The index sits in bits 12 to 15 of the state: a ticked box gives 0x2000, and shifted by 12
  // that is 2.
  return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

// Changes only the state bits named in mask, so a tick leaves the selection alone and the other
// way round.
void ListView::SetState(int item, UINT state, UINT mask) const {
  RequireItem(item);
  RemoteMemory memory(window_.Pid(), sizeof(LVITEMW));
  LVITEMW change{};
  change.stateMask = mask;
  change.state = state;
  memory.Write(0, &change, sizeof change);
  if (!window_.Send(LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(memory.At())))
    throw DriverError("the list view refused a state change of row " + std::to_string(item) + ": " +
                      window_.Describe());
}

void ListView::SetChecked(int item, bool checked) const {
  SetState(item, INDEXTOSTATEIMAGEMASK(checked ? 2 : 1), LVIS_STATEIMAGEMASK);
}

bool ListView::IsSelected(int item) const {
  RequireItem(item);
  return (window_.Send(LVM_GETITEMSTATE, item, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void ListView::Select(int item, bool selected) const {
  if (selected)
    SetState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  else
    SetState(item, 0, LVIS_SELECTED);
}

std::vector<int> ListView::SelectedItems() const {
  std::vector<int> out;
  // The search starts after index i, so -1 begins at the first row. With rows 1 and 4 selected, i
  // runs 1, 4 and then -1, which ends the loop.
  for (int i = -1; (i = static_cast<int>(window_.Send(LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;) out.push_back(i);
  return out;
}

RECT ListView::ItemRect(int item) const {
  RequireItem(item);
  RemoteMemory memory(window_.Pid(), sizeof(RECT));
  RECT r{};
  // The left field tells the control which rectangle is wanted; the answer overwrites the whole
  // structure, so it must be written before the message and read after it.
  r.left = LVIR_BOUNDS;
  memory.Write(0, &r, sizeof r);
  if (!window_.Send(LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(memory.At())))
    throw DriverError("no rectangle for row " + std::to_string(item) + " (scrolled out of a hidden list?)");
  memory.Read(0, &r, sizeof r);
  return r;
}

void ListView::WaitForItemCount(int count, Millis timeout) const {
  int last = -1;
  WaitUntil([&] { return (last = ItemCount()) == count; }, timeout,
            std::to_string(count) + " rows in " + window_.Describe(),
            [&] { return "last count " + std::to_string(last); });
}

}  // namespace e2e
