// List views: columns, rows, check boxes and small icons into the common control;
// its notifications back to the model.
#include "ui/win32/ListViewPeer.h"

#include <algorithm>

#include "ui/win32/FormWindow.h"
#include "ui/win32/NativeIcons.h"
#include "ui/win32/Wide.h"

#include <windows.h>
#include <commctrl.h>

namespace ui::win32 {

namespace {
int ListFormat(Alignment a) {
  switch (a) {
    case Alignment::Right: return LVCFMT_RIGHT;
    case Alignment::Center: return LVCFMT_CENTER;
    default: return LVCFMT_LEFT;
  }
}
}  // namespace

ListViewPeer::ListViewPeer(FormWindow& form, ListView& list, HWND parent, int id)
    : NativeControl(form, list, parent, id, WC_LISTVIEWW,
                    WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS, WS_EX_CLIENTEDGE, ""),
      list_(list) {
  if (Window() && SetWindowSubclass(Window(), &Subclassed, 1, reinterpret_cast<DWORD_PTR>(this))) watched_ = Window();
}

ListViewPeer::~ListViewPeer() {
  if (watched_) RemoveWindowSubclass(watched_, &Subclassed, 1);
}

LRESULT CALLBACK ListViewPeer::Subclassed(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self) {
  auto* peer = reinterpret_cast<ListViewPeer*>(self);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: peer->rowChangesAtPress_ = peer->rowChanges_; break;
    case WM_LBUTTONUP:
      if (peer->rowChanges_ != peer->rowChangesAtPress_) return peer->ReleaseAfterRowsMoved(h, msg, wParam, lParam);
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(h, &Subclassed, id);
      peer->watched_ = nullptr;
      break;
    default: break;
  }
  return DefSubclassProc(h, msg, wParam, lParam);
}

LRESULT ListViewPeer::ReleaseAfterRowsMoved(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Wine's list view remembers the pressed row by its index and selects whatever row
  // holds that index at the release; Windows' own ends the press before a fill can run.
  auto alive = form_.AliveToken();
  holdSelection_ = true;
  const LRESULT result = DefSubclassProc(h, msg, wParam, lParam);
  if (*alive) {
    holdSelection_ = false;
    rowChangesAtPress_ = rowChanges_;
  }
  return result;
}

void ListViewPeer::ApplyOwn(const Change& change) {
  HWND h = Window();
  switch (change.property) {
    case Property::Alignment:
    case Property::Style: {
      SetStyleBits(LVS_SINGLESEL, list_.MultiSelect() ? 0 : LVS_SINGLESEL);
      DWORD ex = LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP | (list_.FullRowSelect() ? LVS_EX_FULLROWSELECT : 0) |
                 (list_.GridLines() ? LVS_EX_GRIDLINES : 0) | (list_.CheckBoxes() ? LVS_EX_CHECKBOXES : 0);
      ListView_SetExtendedListViewStyle(h, ex);
      Fill();  // check boxes change every row's state image
      break;
    }
    case Property::Columns: ApplyColumns(); break;
    case Property::ImageLists: RebuildImageList(); break;
    case Property::Items:
    case Property::ItemsReordered:
      ++rowChanges_;
      Fill();
      break;
    case Property::ItemInserted:
      ++rowChanges_;
      InsertRow(change.index);
      break;
    case Property::ItemRemoved:
      ++rowChanges_;
      SendMessageW(h, LVM_DELETEITEM, static_cast<WPARAM>(change.index), 0);
      break;
    case Property::ItemChanged:
    case Property::Selection:
      if (change.index >= 0)
        UpdateRow(change.index);
      else
        for (int i = 0; i < list_.Count(); ++i) UpdateRow(i);
      break;
    default: break;
  }
}

void ListViewPeer::ApplyColumns() {
  HWND h = Window();
  while (ListView_DeleteColumn(h, 0)) {
  }
  for (std::size_t i = 0; i < list_.Columns().size(); ++i) {
    const ColumnHeader& col = list_.Columns()[i];
    std::wstring text = Wide(col.text);
    LVCOLUMNW lc{};
    lc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    // The first column of a report view is always left-aligned by the control.
    lc.fmt = ListFormat(col.align);
    lc.cx = col.width;
    lc.pszText = text.data();
    lc.iSubItem = static_cast<int>(i);
    SendMessageW(h, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&lc));
  }
}

void ListViewPeer::Fill() {
  HWND h = Window();
  SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  SendMessageW(h, LVM_DELETEALLITEMS, 0, 0);
  for (int i = 0; i < list_.Count(); ++i) InsertRow(i);
  SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(h, nullptr, TRUE);
}

void ListViewPeer::InsertRow(int row) {
  if (row < 0 || row >= list_.Count()) return;
  const ListItem& item = list_.Item(row);
  std::wstring text = Wide(item.text);
  LVITEMW li{};
  li.mask = LVIF_TEXT | LVIF_IMAGE;
  li.iItem = row;
  li.pszText = text.data();
  li.iImage = list_.SmallIcons() && item.smallIcon >= 0 ? item.smallIcon : I_IMAGENONE;
  SendMessageW(Window(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&li));
  UpdateRow(row);
}

void ListViewPeer::UpdateRow(int row) {
  if (row < 0 || row >= list_.Count()) return;
  HWND h = Window();
  const ListItem& item = list_.Item(row);
  int columns = std::max<int>(1, static_cast<int>(list_.Columns().size()));
  for (int col = 0; col < columns; ++col) {
    std::wstring text = Wide(item.Cell(col));
    LVITEMW li{};
    li.iSubItem = col;
    li.pszText = text.data();
    SendMessageW(h, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&li));
  }
  LVITEMW li{};
  li.mask = LVIF_IMAGE;
  li.iItem = row;
  li.iImage = list_.SmallIcons() && item.smallIcon >= 0 ? item.smallIcon : I_IMAGENONE;
  SendMessageW(h, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&li));
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | (list_.CheckBoxes() ? LVIS_STATEIMAGEMASK : 0u);
  state.state =
      (item.selected ? LVIS_SELECTED : 0u) | (list_.CheckBoxes() ? INDEXTOSTATEIMAGEMASK(item.checked ? 2u : 1u) : 0u);
  SendMessageW(h, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

void ListViewPeer::RebuildImageList() {
  OwnedImageList made;
  if (ImageList* list = list_.SmallIcons()) {
    made.Reset(ImageList_Create(list->ImageWidth(), list->ImageHeight(), ILC_COLOR32 | ILC_MASK, list->Count(), 8));
    for (int i = 0; i < list->Count(); ++i) {
      base::win32::OwnedIcon icon = MakeIcon(list->At(i), list->ImageWidth(), list->ImageHeight());
      // A blank keeps the indexes of the later icons right when one cannot be made.
      if (!icon) icon = base::win32::OwnedIcon(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)));
      ImageList_AddIcon(made.Get(), icon.Get());
    }
  }
  SendMessageW(Window(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(made.Get()));
  images_ = std::move(made);
  for (int i = 0; i < list_.Count(); ++i) UpdateRow(i);
}

LRESULT ListViewPeer::Notify(const NMHDR& header) {
  const auto& nm = reinterpret_cast<const NMLISTVIEW&>(header);
  switch (header.code) {
    case LVN_COLUMNCLICK: list_.ColumnClickedByUser(nm.iSubItem); break;
    case LVN_ITEMCHANGING:
      // Refused: the release of a press whose row has moved away from the pointer.
      if (holdSelection_ && (nm.uChanged & LVIF_STATE) && ((nm.uNewState ^ nm.uOldState) & LVIS_SELECTED)) return TRUE;
      break;
    case LVN_ITEMCHANGED: {
      if (!(nm.uChanged & LVIF_STATE) || nm.iItem < 0) break;
      UINT changed = nm.uNewState ^ nm.uOldState;
      // The selection's handlers may unload the form, and this peer with it.
      auto alive = form_.AliveToken();
      ListView& list = list_;
      if (changed & LVIS_SELECTED) list.SelectionChangedByUser(nm.iItem, (nm.uNewState & LVIS_SELECTED) != 0);
      if (*alive && (changed & LVIS_STATEIMAGEMASK) && list.CheckBoxes() && (nm.uOldState & LVIS_STATEIMAGEMASK))
        list.CheckedByUser(nm.iItem, ((nm.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2);
      break;
    }
    case NM_CLICK: {
      // A release over another row than the pressed one names no row; the handlers
      // may change the selection themselves.
      const bool held = holdSelection_;
      holdSelection_ = false;
      auto alive = form_.AliveToken();
      list_.ClickReportedByBackend(held ? -1 : reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
      if (*alive) holdSelection_ = held;
      break;
    }
    case NM_DBLCLK: list_.DoubleClickReportedByBackend(); break;
    default: break;
  }
  return 0;
}

}  // namespace ui::win32
