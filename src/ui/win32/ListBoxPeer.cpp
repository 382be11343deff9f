// List boxes: rows and the selection into the window, the user's choice back.
#include "ui/win32/ListBoxPeer.h"

#include "ui/win32/Wide.h"

#include <windows.h>

namespace ui::win32 {

ListBoxPeer::ListBoxPeer(FormWindow& form, ListBox& list, HWND parent, int id)
    : NativeControl(form, list, parent, id, L"LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                    WS_EX_CLIENTEDGE, ""),
      list_(list) {}

void ListBoxPeer::Command(WORD code) {
  if (code == LBN_SELCHANGE) list_.SelectedByUser(static_cast<int>(SendMessageW(Window(), LB_GETCURSEL, 0, 0)));
  if (code == LBN_DBLCLK) list_.DoubleClickedByUser();
}

void ListBoxPeer::ApplyOwn(const Change& change) {
  HWND h = Window();
  switch (change.property) {
    case Property::Items:
    case Property::ItemsReordered: Fill(); break;
    case Property::ItemInserted:
      SendMessageW(h, LB_INSERTSTRING, static_cast<WPARAM>(change.index),
                   reinterpret_cast<LPARAM>(Wide(list_.List(change.index)).c_str()));
      ApplySelection();
      break;
    case Property::ItemRemoved:
      SendMessageW(h, LB_DELETESTRING, static_cast<WPARAM>(change.index), 0);
      ApplySelection();
      break;
    case Property::ItemChanged:
    case Property::Selection: ApplySelection(); break;
    default: break;
  }
}

void ListBoxPeer::Fill() {
  HWND h = Window();
  SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  SendMessageW(h, LB_RESETCONTENT, 0, 0);
  for (const std::string& s : list_.Items())
    SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(s).c_str()));
  ApplySelection();
  SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(h, nullptr, TRUE);
}

void ListBoxPeer::ApplySelection() { SendMessageW(Window(), LB_SETCURSEL, static_cast<WPARAM>(list_.ListIndex()), 0); }

}  // namespace ui::win32
