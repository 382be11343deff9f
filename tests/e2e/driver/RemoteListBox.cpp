// List box items across processes, read and chosen as a user would.
#include "RemoteListBox.h"

#include <algorithm>

#include "Input.h"

namespace e2e {

// Drives a list box in another process with LB_ messages sent through window_, after the
// constructor has checked the window's class, ignoring case. No item data is kept between calls,
// so each call sees the list as it is then. Reads of one item pass RequireItem first, and Items
// and FindItem build on ItemText. Choose scrolls, works out a point inside the row, clicks it and
// polls Selected until the choice shows.
ListBox::ListBox(Window window) : window_(window) {
  if (!window_.Exists() || lstrcmpiW(window_.ClassName().c_str(), L"ListBox") != 0)
    throw DriverError("not a list box: " + window_.Describe());
}

int ListBox::ItemCount() const { return static_cast<int>(window_.Send(LB_GETCOUNT)); }

// Asks for the count afresh; valid items run from 0 to count - 1, so an empty list refuses every
// index.
void ListBox::RequireItem(int item) const {
  int count = ItemCount();
  if (item < 0 || item >= count)
    throw DriverError("item " + std::to_string(item) + " does not exist; the list has " + std::to_string(count) +
                      " items: " + window_.Describe());
}

std::wstring ListBox::ItemText(int item) const {
  RequireItem(item);
  const auto length = window_.Send(LB_GETTEXTLEN, item);
  if (length == LB_ERR) throw DriverError("item " + std::to_string(item) + " has no text: " + window_.Describe());
  // The system copies a list box's text across processes itself, as for WM_GETTEXT.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const auto copied = window_.Send(LB_GETTEXT, item, reinterpret_cast<LPARAM>(text.data()));
  if (copied == LB_ERR) throw DriverError("item " + std::to_string(item) + " could not be read: " + window_.Describe());
  // Both lengths leave out the terminator: "abc" has length 3, a buffer of 4, and is cut back to
  // 3. The minimum keeps the size within the buffer whatever count comes back.
  text.resize(std::min(static_cast<size_t>(copied), text.size() - 1));
  return text;
}

std::vector<std::wstring> ListBox::Items() const {
  std::vector<std::wstring> items;
  const int count = ItemCount();
  // The count is taken once, so a list that shrinks during the loop makes ItemText throw.
  for (int i = 0; i < count; ++i) items.push_back(ItemText(i));
  return items;
}

int ListBox::FindItem(const std::wstring& text) const {
  const int count = ItemCount();
  for (int i = 0; i < count; ++i)
    if (ItemText(i) == text) return i;
  return -1;
}

std::optional<int> ListBox::Selected() const {
  const auto index = window_.Send(LB_GETCURSEL);
  if (index == LB_ERR) return std::nullopt;
  return static_cast<int>(index);
}

void ListBox::Choose(int item) const {
  RequireItem(item);
  window_.Send(LB_SETTOPINDEX, item);
  // Near the end of the list the control cannot scroll the item right to the top, so the real top
  // item is read back.
  const int top = static_cast<int>(window_.Send(LB_GETTOPINDEX));
  const int height = static_cast<int>(window_.Send(LB_GETITEMHEIGHT, item));
  if (height <= 0 || item < top)
    throw DriverError("item " + std::to_string(item) + " cannot be shown: " + window_.Describe());
  const SIZE client = window_.ClientSize();
  // Aims at the middle of the row, taking the rows above it to have the same height: top 5, item 7
  // and height 16 give y = 2 * 16 + 8 = 40. In a very narrow list x falls back to half the width.
  const POINT at{std::min(8L, client.cx / 2), (item - top) * height + height / 2};
  if (at.y >= client.cy)
    throw DriverError("item " + std::to_string(item) + " lies below the visible part: " + window_.Describe());
  Click(window_, at);
  WaitUntil([&] { return Selected() == item; }, kDefaultTimeout, "the list box to select item " + std::to_string(item),
            [&] { return window_.Describe(); });
}

void ListBox::WaitForItemCount(int count, Millis timeout) const {
  // Shared by both lambdas, so the failure message can name the count seen last.
  int last = -1;
  WaitUntil([&] { return (last = ItemCount()) == count; }, timeout,
            "the list box to hold " + std::to_string(count) + " items",
            [&] { return "it holds " + std::to_string(last) + ": " + window_.Describe(); });
}

}  // namespace e2e
