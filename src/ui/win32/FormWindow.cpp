// The native side of a form: window styles, child controls, menus, and native
// notifications turned into model events.
#include "ui/win32/FormWindow.h"

#include <algorithm>

#include <windowsx.h>
#include <commctrl.h>

#include "gfx/win32/GdiCanvas.h"
#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/win32/ChildWindows.h"
#include "ui/win32/NativeIcons.h"
#include "ui/win32/Wide.h"
#include "ui/win32/Win32Backend.h"

namespace ui::win32 {

using base::win32::OwnedIcon;
using base::win32::OwnedMenu;

namespace {
constexpr UINT kFirstCommand = 100;

int ListFormat(Alignment a) {
  switch (a) {
    case Alignment::Right: return LVCFMT_RIGHT;
    case Alignment::Center: return LVCFMT_CENTER;
    default: return LVCFMT_LEFT;
  }
}

void SetText(HWND hwnd, const std::string& text) { SetWindowTextW(hwnd, Wide(text).c_str()); }

std::string GetText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
  int got = GetWindowTextW(hwnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(std::max(got, 0)));
  return Narrow(s);
}
}  // namespace

struct FormWindow::View {
  Control* control = nullptr;
  HWND hwnd = nullptr;
  std::unique_ptr<BaseWindow> own;
  OwnedImageList images;
  bool toolTipAdded = false;
};

// ---------------------------------------------------------------------------
// Creation and destruction

FormWindow::FormWindow(Backend& backend, Form& form) : backend_(backend), form_(form) {
  Size outer = OuterSize();
  bool placed = form_.StartPosition() != StartUpPosition::WindowsDefault;
  HWND owner = form_.ShowInTaskbar() ? nullptr : backend_.HiddenOwner();
  Create(ExStyle(), Style(), Wide(form_.Caption()).c_str(), placed ? form_.Left() : CW_USEDEFAULT,
         placed ? form_.Top() : CW_USEDEFAULT, outer.width, outer.height, owner, nullptr);
  if (!Hwnd()) return;
  if (!placed) {
    RECT r;
    GetWindowRect(Hwnd(), &r);
    form_.BoundsChangedByBackend(r.left, r.top, form_.ClientSize());
  }
  toolTip_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Hwnd(), nullptr,
                                 GetModuleHandleW(nullptr), nullptr));
  ++updating_;
  RebuildMenuBar();
  FormChanged(FormProperty::Icon);
  ForEachControl(form_, [this](Control& c) { CreateView(c); });
  --updating_;
  if (form_.Topmost()) FormChanged(FormProperty::Topmost);
}

FormWindow::~FormWindow() {
  *alive_ = false;
  destroying_ = true;
  if (HWND h = Hwnd()) {
    SetMenu(h, nullptr);
    views_.clear();
    toolTip_.Reset();
    DestroyWindow(h);
  }
}

DWORD FormWindow::Style() const {
  DWORD style = WS_CLIPCHILDREN;
  switch (form_.Border()) {
    case FormBorder::None: return style | WS_POPUP;
    case FormBorder::Sizable:
    case FormBorder::SizableToolWindow: style |= WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME; break;
    default: style |= WS_OVERLAPPED | WS_CAPTION; break;
  }
  if (form_.ControlBox()) style |= WS_SYSMENU;
  bool tool = form_.Border() == FormBorder::FixedToolWindow || form_.Border() == FormBorder::SizableToolWindow;
  bool dialog = form_.Border() == FormBorder::FixedDialog;
  if (form_.ControlBox() && !tool && !dialog) {
    if (form_.MinButton()) style |= WS_MINIMIZEBOX;
    if (form_.MaxButton()) style |= WS_MAXIMIZEBOX;
  }
  return style;
}

DWORD FormWindow::ExStyle() const {
  DWORD ex = WS_EX_CONTROLPARENT;
  if (form_.Border() == FormBorder::FixedToolWindow || form_.Border() == FormBorder::SizableToolWindow)
    ex |= WS_EX_TOOLWINDOW;
  if (form_.Border() == FormBorder::FixedDialog) ex |= WS_EX_DLGMODALFRAME;
  return ex;
}

Size FormWindow::OuterSize() const {
  Size client = form_.ClientSize();
  RECT r{0, 0, client.width, client.height};
  bool menu = std::any_of(form_.Menus().begin(), form_.Menus().end(), [](Menu* m) { return m->Visible(); });
  AdjustWindowRectEx(&r, Style(), menu, ExStyle());
  return Size{r.right - r.left, r.bottom - r.top};
}

void FormWindow::ApplyBounds() {
  Size outer = OuterSize();
  ++updating_;
  SetWindowPos(Hwnd(), nullptr, form_.Left(), form_.Top(), outer.width, outer.height, SWP_NOZORDER | SWP_NOACTIVATE);
  --updating_;
}

void FormWindow::ApplyStyle() {
  SetWindowLongPtrW(Hwnd(), GWL_STYLE, static_cast<LONG_PTR>(Style() | (IsWindowVisible(Hwnd()) ? WS_VISIBLE : 0)));
  SetWindowLongPtrW(Hwnd(), GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyle()));
  SetWindowLongPtrW(Hwnd(), GWLP_HWNDPARENT,
                    reinterpret_cast<LONG_PTR>(form_.ShowInTaskbar() ? nullptr : backend_.HiddenOwner()));
  SetWindowPos(Hwnd(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  ApplyBounds();
}

// ---------------------------------------------------------------------------
// Form properties

void FormWindow::FormChanged(FormProperty p) {
  if (!Hwnd()) return;
  switch (p) {
    case FormProperty::Caption: SetText(Hwnd(), form_.Caption()); break;
    case FormProperty::Visible: ShowWindow(Hwnd(), form_.Visible() ? SW_SHOW : SW_HIDE); break;
    case FormProperty::Bounds: ApplyBounds(); break;
    case FormProperty::Topmost: {
      // The band first, without activation (which the system may refuse to a
      // background process, taking the band change with it); then, for a visible
      // window, the activation that making a window topmost also brings.
      SetWindowPos(Hwnd(), form_.Topmost() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      if (IsWindowVisible(Hwnd())) SetForegroundWindow(Hwnd());
      break;
    }
    case FormProperty::BackColor: InvalidateRect(Hwnd(), nullptr, TRUE); break;
    case FormProperty::Icon: {
      if (form_.GetIcon().IsEmpty()) break;
      OwnedIcon big = MakeIcon(form_.GetIcon(), GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
      OwnedIcon small = MakeIcon(form_.GetIcon(), GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
      // The window keeps using the icons it is given; they live as long as the window,
      // and the ones they replace are ours again.
      OwnedIcon oldBig(reinterpret_cast<HICON>(
          SendMessageW(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Release()))));
      OwnedIcon oldSmall(reinterpret_cast<HICON>(
          SendMessageW(Hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Release()))));
      break;
    }
    case FormProperty::MousePointer: {
      POINT pt;
      GetCursorPos(&pt);
      SetCursorPos(pt.x, pt.y);  // makes the system ask for the cursor again
      break;
    }
    case FormProperty::Menus: RebuildMenuBar(); break;
    case FormProperty::Style: ApplyStyle(); break;
    case FormProperty::Enabled: EnableWindow(Hwnd(), form_.Enabled()); break;
  }
}

void FormWindow::Activate() {
  if (!Hwnd() || !form_.Visible()) return;
  if (IsIconic(Hwnd())) ShowWindow(Hwnd(), SW_RESTORE);
  ShowWindow(Hwnd(), SW_SHOW);
  BringWindowToTop(Hwnd());
  SetForegroundWindow(Hwnd());
  if (GetActiveWindow() == Hwnd()) form_.ActivatedByBackend();
}

// ---------------------------------------------------------------------------
// Menus

HMENU FormWindow::BuildMenu(Menu& menu, bool popup) {
  HMENU h = popup ? CreatePopupMenu() : CreateMenu();
  for (Menu* item : menu.Items()) {
    if (!item->Visible()) continue;
    if (item->IsSeparator()) {
      AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING | (item->Checked() ? MF_CHECKED : 0) | (item->Enabled() ? 0 : MF_GRAYED);
    std::wstring text = Wide(item->Caption());
    if (!item->Items().empty()) {
      AppendMenuW(h, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(BuildMenu(*item, true)), text.c_str());
    } else {
      commands_.push_back(item);
      AppendMenuW(h, flags, kFirstCommand + commands_.size() - 1, text.c_str());
    }
  }
  return h;
}

void FormWindow::RebuildMenuBar() {
  commands_.clear();
  OwnedMenu bar;
  bool any = false;
  for (Menu* top : form_.Menus()) {
    if (!top->Visible()) continue;
    if (!bar) bar.Reset(CreateMenu());
    any = true;
    UINT flags = MF_STRING | (top->Enabled() ? 0 : MF_GRAYED);
    std::wstring text = Wide(top->Caption());
    if (top->Items().empty()) {
      commands_.push_back(top);
      AppendMenuW(bar.Get(), flags, kFirstCommand + commands_.size() - 1, text.c_str());
    } else {
      AppendMenuW(bar.Get(), flags | MF_POPUP, reinterpret_cast<UINT_PTR>(BuildMenu(*top, true)), text.c_str());
    }
  }
  SetMenu(Hwnd(), any ? bar.Get() : nullptr);
  menuBar_ = std::move(bar);
  // A menu bar that comes or goes changes the outer size, not the client size.
  ApplyBounds();
}

UINT FormWindow::CommandOf(const Menu& item) const {
  for (std::size_t i = 0; i < commands_.size(); ++i)
    if (commands_[i] == &item) return static_cast<UINT>(kFirstCommand + i);
  return 0;
}

void FormWindow::PopupMenu(Menu& menu) {
  if (!Hwnd()) return;
  // The popup's ids follow the menu bar's, so both can be told apart.
  std::size_t keep = commands_.size();
  OwnedMenu popup(BuildMenu(menu, true));
  POINT pt;
  GetCursorPos(&pt);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(Hwnd());
  UINT chosen = static_cast<UINT>(TrackPopupMenuEx(popup.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                   pt.x, pt.y, Hwnd(), nullptr));
  PostMessageW(Hwnd(), WM_NULL, 0, 0);
  Menu* item = nullptr;
  if (chosen >= kFirstCommand && chosen - kFirstCommand < commands_.size()) item = commands_[chosen - kFirstCommand];
  commands_.resize(keep);
  if (item) item->Click();
}

// ---------------------------------------------------------------------------
// Controls

HWND FormWindow::ParentWindowOf(Control& c) const {
  if (Control* parent = c.Parent().AsControl()) return WindowOf(*parent);
  return Hwnd();
}

HWND FormWindow::WindowOf(const Control& c) const {
  auto it = views_.find(&c);
  return it == views_.end() ? nullptr : it->second->hwnd;
}

Control* FormWindow::ControlOf(HWND hwnd) const {
  auto it = byHwnd_.find(hwnd);
  return it == byHwnd_.end() ? nullptr : it->second;
}

void FormWindow::CreateView(Control& c) {
  if (c.Kind() == ControlKind::Timer || c.Kind() == ControlKind::Line) return;
  HWND parent = ParentWindowOf(c);
  if (!parent) return;
  auto v = std::make_unique<View>();
  v->control = &c;
  int id = nextId_++;
  HMENU idHandle = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
  HINSTANCE inst = GetModuleHandleW(nullptr);
  const DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
  auto make = [&](const wchar_t* cls, DWORD style, DWORD ex, const std::string& text) {
    return CreateWindowExW(ex, cls, Wide(text).c_str(), child | style, c.Left(), c.Top(), c.Width(), c.Height(),
                           parent, idHandle, inst, nullptr);
  };
  switch (c.Kind()) {
    case ControlKind::Label: v->hwnd = make(L"STATIC", SS_NOTIFY, 0, static_cast<Label&>(c).Caption()); break;
    case ControlKind::TextBox: v->hwnd = make(L"EDIT", WS_TABSTOP, WS_EX_CLIENTEDGE, static_cast<TextBox&>(c).Text()); break;
    case ControlKind::CheckBox:
      v->hwnd = make(L"BUTTON", WS_TABSTOP | BS_3STATE, 0, static_cast<CheckBox&>(c).Caption());
      break;
    case ControlKind::CommandButton:
      v->hwnd = make(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, static_cast<CommandButton&>(c).Caption());
      break;
    case ControlKind::ListView:
      v->hwnd = make(WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS, WS_EX_CLIENTEDGE, "");
      break;
    case ControlKind::ListBox:
    case ControlKind::FileListBox:
      v->hwnd = make(L"LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE, "");
      break;
    case ControlKind::Frame:
    case ControlKind::PictureBox:
    case ControlKind::Image: {
      auto panel = std::make_unique<PanelWindow>(*this, c, parent, id);
      v->hwnd = panel->Hwnd();
      v->own = std::move(panel);
      break;
    }
    case ControlKind::CustomHost: {
      auto host = std::make_unique<HostWindow>(*this, static_cast<CustomHost&>(c), parent, id);
      v->hwnd = host->Hwnd();
      v->own = std::move(host);
      break;
    }
    default: break;
  }
  if (!v->hwnd) return;
  // Each new child goes on top of its siblings, so that a control declared later
  // covers the ones before it (a panel over the backdrop it sits on), as the forms
  // are laid out; Windows itself would leave the first-created child on top.
  SetWindowPos(v->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  byHwnd_[v->hwnd] = &c;
  View& ref = *v;
  views_[&c] = std::move(v);
  ++updating_;
  ApplyAll(ref);
  --updating_;
}

void FormWindow::ControlAdded(Control& c) {
  CreateView(c);
  if (HWND h = WindowOf(c)) ShowWindow(h, c.Visible() ? SW_SHOW : SW_HIDE);
}

void FormWindow::ControlRemoved(Control& c) {
  auto it = views_.find(&c);
  if (it == views_.end()) {
    // No virtual calls here: the control is being destroyed. Whatever it was (a
    // line, a timer), repainting its container is harmless.
    if (!destroying_) InvalidateRect(ParentWindowOf(c), nullptr, TRUE);
    return;
  }
  std::unique_ptr<View> v = std::move(it->second);
  views_.erase(it);
  byHwnd_.erase(v->hwnd);
  if (v->toolTipAdded && toolTip_) {
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = Hwnd();
    ti.uId = reinterpret_cast<UINT_PTR>(v->hwnd);
    SendMessageW(toolTip_.Get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  if (!v->own) DestroyWindow(v->hwnd);
}

void FormWindow::ApplyAll(View& v) {
  Control& c = *v.control;
  // Columns and images before the rows that use them; visibility last.
  for (Property p : {Property::Font, Property::Columns, Property::ImageLists, Property::Style, Property::Enabled,
                     Property::Value, Property::Picture, Property::Region, Property::ToolTip})
    Apply(v, Change{p, -1});
  if (c.Kind() == ControlKind::ListBox || c.Kind() == ControlKind::FileListBox) Apply(v, Change{Property::Items, -1});
  Apply(v, Change{Property::Visible, -1});
}

void FormWindow::ControlChanged(Control& c, const Change& change) {
  if (!Hwnd() || destroying_) return;
  if (c.Kind() == ControlKind::Line) {
    // Lines have no window: their container repaints them.
    InvalidateRect(ParentWindowOf(c), nullptr, TRUE);
    return;
  }
  auto it = views_.find(&c);
  if (it == views_.end()) return;
  ++updating_;
  Apply(*it->second, change);
  --updating_;
}

void FormWindow::ApplyToolTip(View& v) {
  if (!toolTip_) return;
  const std::string& tip = v.control->ToolTip();
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = Hwnd();
  ti.uId = reinterpret_cast<UINT_PTR>(v.hwnd);
  std::wstring text = Wide(tip);
  ti.lpszText = text.data();
  if (v.toolTipAdded) {
    SendMessageW(toolTip_.Get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    v.toolTipAdded = false;
  }
  if (!tip.empty()) v.toolTipAdded = SendMessageW(toolTip_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

void FormWindow::Apply(View& v, const Change& change) {
  Control& c = *v.control;
  HWND h = v.hwnd;
  auto setStyleBits = [h](DWORD mask, DWORD bits) {
    LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    style = (style & ~static_cast<LONG_PTR>(mask)) | static_cast<LONG_PTR>(bits);
    SetWindowLongPtrW(h, GWL_STYLE, style);
  };
  switch (change.property) {
    case Property::Caption:
    case Property::Text:
      switch (c.Kind()) {
        case ControlKind::Label: {
          SetText(h, static_cast<Label&>(c).Caption());
          // A transparent label leaves its old text behind unless the parent repaints.
          if (static_cast<Label&>(c).Background() == BackStyle::Transparent) {
            RECT r;
            GetWindowRect(h, &r);
            MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
            InvalidateRect(GetParent(h), &r, TRUE);
          }
          break;
        }
        case ControlKind::TextBox: SetText(h, static_cast<TextBox&>(c).Text()); break;
        case ControlKind::CheckBox: SetText(h, static_cast<CheckBox&>(c).Caption()); break;
        case ControlKind::CommandButton: SetText(h, static_cast<CommandButton&>(c).Caption()); break;
        case ControlKind::Frame: InvalidateRect(h, nullptr, TRUE); break;
        default: break;
      }
      break;
    case Property::Visible: ShowWindow(h, c.Visible() ? SW_SHOWNA : SW_HIDE); break;
    case Property::Enabled: EnableWindow(h, c.Enabled()); break;
    case Property::Bounds: MoveWindow(h, c.Left(), c.Top(), c.Width(), c.Height(), TRUE); break;
    case Property::ForeColor:
    case Property::BackColor: InvalidateRect(h, nullptr, TRUE); break;
    case Property::Font: SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(backend_.FontFor(c.GetFont())), TRUE); break;
    case Property::ToolTip: ApplyToolTip(v); break;
    case Property::MousePointer: break;  // asked for at WM_SETCURSOR
    case Property::Alignment:
    case Property::Style:
      switch (c.Kind()) {
        case ControlKind::Label: {
          auto& l = static_cast<Label&>(c);
          DWORD align = l.Align() == Alignment::Center ? SS_CENTER
                        : l.Align() == Alignment::Right ? SS_RIGHT
                        : l.WordWrap()                  ? SS_LEFT
                                                        : SS_LEFTNOWORDWRAP;
          setStyleBits(SS_TYPEMASK | WS_BORDER, align | (l.Border() == BorderStyle::FixedSingle ? WS_BORDER : 0));
          SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
          InvalidateRect(h, nullptr, TRUE);
          break;
        }
        case ControlKind::TextBox: {
          auto& t = static_cast<TextBox&>(c);
          // Multi-line is fixed when an edit control is made: remake it.
          bool isMulti = (GetWindowLongPtrW(h, GWL_STYLE) & ES_MULTILINE) != 0;
          if (isMulti != t.MultiLine()) {
            DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP |
                          (t.MultiLine() ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL : ES_AUTOHSCROLL) |
                          (c.Visible() ? WS_VISIBLE : 0);
            HWND made = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", Wide(t.Text()).c_str(), style, c.Left(), c.Top(),
                                        c.Width(), c.Height(), GetParent(h), reinterpret_cast<HMENU>(GetDlgCtrlID(h)),
                                        GetModuleHandleW(nullptr), nullptr);
            if (made) {
              byHwnd_.erase(h);
              DestroyWindow(h);
              v.hwnd = h = made;
              byHwnd_[h] = &c;
              v.toolTipAdded = false;
              SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(backend_.FontFor(c.GetFont())), FALSE);
              EnableWindow(h, c.Enabled());
              ApplyToolTip(v);
            }
          } else if (!isMulti) {
            setStyleBits(ES_AUTOHSCROLL, ES_AUTOHSCROLL);
          }
          SendMessageW(h, EM_SETREADONLY, t.Locked(), 0);
          break;
        }
        case ControlKind::CommandButton:
          setStyleBits(BS_TYPEMASK, static_cast<CommandButton&>(c).IsDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
          InvalidateRect(h, nullptr, TRUE);
          break;
        case ControlKind::ListView: {
          auto& lv = static_cast<ListView&>(c);
          setStyleBits(LVS_SINGLESEL, lv.MultiSelect() ? 0 : LVS_SINGLESEL);
          DWORD ex = LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP | (lv.FullRowSelect() ? LVS_EX_FULLROWSELECT : 0) |
                     (lv.GridLines() ? LVS_EX_GRIDLINES : 0) | (lv.CheckBoxes() ? LVS_EX_CHECKBOXES : 0);
          ListView_SetExtendedListViewStyle(h, ex);
          FillListView(v);  // check boxes change every row's state image
          break;
        }
        case ControlKind::PictureBox:
        case ControlKind::Image: {
          bool border = c.Kind() == ControlKind::PictureBox &&
                        static_cast<PictureBox&>(c).Border() == BorderStyle::FixedSingle;
          LONG_PTR ex = GetWindowLongPtrW(h, GWL_EXSTYLE);
          SetWindowLongPtrW(h, GWL_EXSTYLE, border ? (ex | WS_EX_CLIENTEDGE) : (ex & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE)));
          SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
          break;
        }
        default: break;
      }
      break;
    case Property::Value:
      if (c.Kind() == ControlKind::CheckBox) {
        CheckState s = static_cast<CheckBox&>(c).Value();
        SendMessageW(h, BM_SETCHECK,
                     s == CheckState::Checked ? BST_CHECKED : s == CheckState::Grayed ? BST_INDETERMINATE : BST_UNCHECKED, 0);
      }
      break;
    case Property::Picture:
      if (auto* panel = dynamic_cast<PanelWindow*>(v.own.get())) {
        const Icon* icon = c.Kind() == ControlKind::PictureBox ? &static_cast<PictureBox&>(c).Picture()
                           : c.Kind() == ControlKind::Image    ? &static_cast<Image&>(c).Picture()
                                                               : nullptr;
        panel->SetPicture(icon ? MakeIcon(*icon) : OwnedIcon{});
        InvalidateRect(h, nullptr, TRUE);
      }
      break;
    case Property::Columns:
      if (c.Kind() == ControlKind::ListView) {
        auto& lv = static_cast<ListView&>(c);
        while (ListView_DeleteColumn(h, 0)) {
        }
        for (std::size_t i = 0; i < lv.Columns().size(); ++i) {
          const ColumnHeader& col = lv.Columns()[i];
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
      break;
    case Property::ImageLists:
      if (c.Kind() == ControlKind::ListView) RebuildImageList(v);
      break;
    case Property::Items:
    case Property::ItemsReordered:
      if (c.Kind() == ControlKind::ListView) FillListView(v);
      if (c.Kind() == ControlKind::ListBox || c.Kind() == ControlKind::FileListBox) FillListBox(v);
      break;
    case Property::ItemInserted:
      if (c.Kind() == ControlKind::ListView) InsertListItem(v, change.index);
      if (c.Kind() == ControlKind::ListBox || c.Kind() == ControlKind::FileListBox) {
        auto& lb = static_cast<ListBox&>(c);
        SendMessageW(h, LB_INSERTSTRING, static_cast<WPARAM>(change.index),
                     reinterpret_cast<LPARAM>(Wide(lb.List(change.index)).c_str()));
        SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(lb.ListIndex()), 0);
      }
      break;
    case Property::ItemRemoved:
      if (c.Kind() == ControlKind::ListView) SendMessageW(h, LVM_DELETEITEM, static_cast<WPARAM>(change.index), 0);
      if (c.Kind() == ControlKind::ListBox || c.Kind() == ControlKind::FileListBox) {
        SendMessageW(h, LB_DELETESTRING, static_cast<WPARAM>(change.index), 0);
        SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(static_cast<ListBox&>(c).ListIndex()), 0);
      }
      break;
    case Property::ItemChanged:
    case Property::Selection:
      if (c.Kind() == ControlKind::ListView) {
        auto& lv = static_cast<ListView&>(c);
        if (change.index >= 0)
          UpdateListItem(v, change.index);
        else
          for (int i = 0; i < lv.Count(); ++i) UpdateListItem(v, i);
      }
      if (c.Kind() == ControlKind::ListBox || c.Kind() == ControlKind::FileListBox)
        SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(static_cast<ListBox&>(c).ListIndex()), 0);
      break;
    case Property::Repaint: InvalidateRect(h, nullptr, FALSE); break;
    case Property::Capture:
      if (c.Kind() == ControlKind::CustomHost) {
        if (static_cast<CustomHost&>(c).Captured())
          SetCapture(h);
        else if (GetCapture() == h)
          ReleaseCapture();
      }
      break;
    case Property::Region:
      if (c.Kind() == ControlKind::CustomHost) {
        const auto& region = static_cast<CustomHost&>(c).ShapeRegion();
        base::win32::OwnedRegion native;
        if (region) native = gfx::win32::CreateNativeRegion(*region);
        // The window owns the region once it is set.
        if (SetWindowRgn(h, native.Get(), TRUE)) native.Release();
      }
      break;
    case Property::Interval: break;
  }
}

// ---------------------------------------------------------------------------
// List view and list box filling

void FormWindow::FillListView(View& v) {
  auto& lv = static_cast<ListView&>(*v.control);
  SendMessageW(v.hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessageW(v.hwnd, LVM_DELETEALLITEMS, 0, 0);
  for (int i = 0; i < lv.Count(); ++i) InsertListItem(v, i);
  SendMessageW(v.hwnd, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(v.hwnd, nullptr, TRUE);
}

void FormWindow::InsertListItem(View& v, int row) {
  auto& lv = static_cast<ListView&>(*v.control);
  if (row < 0 || row >= lv.Count()) return;
  const ListItem& item = lv.Item(row);
  std::wstring text = Wide(item.text);
  LVITEMW li{};
  li.mask = LVIF_TEXT | LVIF_IMAGE;
  li.iItem = row;
  li.pszText = text.data();
  li.iImage = lv.SmallIcons() && item.smallIcon >= 0 ? item.smallIcon : I_IMAGENONE;
  SendMessageW(v.hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&li));
  UpdateListItem(v, row);
}

void FormWindow::UpdateListItem(View& v, int row) {
  auto& lv = static_cast<ListView&>(*v.control);
  if (row < 0 || row >= lv.Count()) return;
  const ListItem& item = lv.Item(row);
  int columns = std::max<int>(1, static_cast<int>(lv.Columns().size()));
  for (int col = 0; col < columns; ++col) {
    std::wstring text = Wide(item.Cell(col));
    LVITEMW li{};
    li.iSubItem = col;
    li.pszText = text.data();
    SendMessageW(v.hwnd, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&li));
  }
  LVITEMW li{};
  li.mask = LVIF_IMAGE;
  li.iItem = row;
  li.iImage = lv.SmallIcons() && item.smallIcon >= 0 ? item.smallIcon : I_IMAGENONE;
  SendMessageW(v.hwnd, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&li));
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | (lv.CheckBoxes() ? LVIS_STATEIMAGEMASK : 0u);
  state.state = (item.selected ? LVIS_SELECTED : 0u) |
                (lv.CheckBoxes() ? INDEXTOSTATEIMAGEMASK(item.checked ? 2u : 1u) : 0u);
  SendMessageW(v.hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

void FormWindow::RebuildImageList(View& v) {
  auto& lv = static_cast<ListView&>(*v.control);
  OwnedImageList made;
  if (ImageList* list = lv.SmallIcons()) {
    made.Reset(ImageList_Create(list->ImageWidth(), list->ImageHeight(), ILC_COLOR32 | ILC_MASK, list->Count(), 8));
    for (int i = 0; i < list->Count(); ++i) {
      OwnedIcon icon = MakeIcon(list->At(i), list->ImageWidth(), list->ImageHeight());
      // A blank keeps the indexes of the later icons right when one cannot be made.
      if (!icon) icon = OwnedIcon(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)));
      ImageList_AddIcon(made.Get(), icon.Get());
    }
  }
  SendMessageW(v.hwnd, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(made.Get()));
  v.images = std::move(made);
  for (int i = 0; i < lv.Count(); ++i) UpdateListItem(v, i);
}

void FormWindow::FillListBox(View& v) {
  auto& lb = static_cast<ListBox&>(*v.control);
  SendMessageW(v.hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessageW(v.hwnd, LB_RESETCONTENT, 0, 0);
  for (const std::string& s : lb.Items()) SendMessageW(v.hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(s).c_str()));
  SendMessageW(v.hwnd, LB_SETCURSEL, static_cast<WPARAM>(lb.ListIndex()), 0);
  SendMessageW(v.hwnd, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(v.hwnd, nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// Messages

LRESULT FormWindow::RouteParentMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (msg) {
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_NOTIFY: return OnNotify(lParam);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX: return OnColor(msg, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETCURSOR:
      if (OnSetCursor(reinterpret_cast<HWND>(wParam))) return TRUE;
      break;
    default: break;
  }
  handled = false;
  return 0;
}

LRESULT FormWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND from = reinterpret_cast<HWND>(lParam);
  if (!from) {
    // A menu item chosen from the menu bar (accelerators have none of their own).
    UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == 0 && id >= kFirstCommand && id - kFirstCommand < commands_.size())
      commands_[id - kFirstCommand]->Click();
    return 0;
  }
  if (Updating()) return 0;
  Control* c = ControlOf(from);
  if (!c) return 0;
  const WORD code = HIWORD(wParam);
  switch (c->Kind()) {
    case ControlKind::CommandButton:
      if (code == BN_CLICKED) static_cast<CommandButton*>(c)->Click();
      break;
    case ControlKind::CheckBox:
      if (code == BN_CLICKED) static_cast<CheckBox*>(c)->Click();
      break;
    case ControlKind::Label:
      if (code == STN_CLICKED) static_cast<Label*>(c)->Click();
      if (code == STN_DBLCLK) static_cast<Label*>(c)->DblClick();
      break;
    case ControlKind::TextBox:
      if (code == EN_CHANGE) static_cast<TextBox*>(c)->TypedByUser(GetText(from));
      break;
    case ControlKind::ListBox:
    case ControlKind::FileListBox:
      if (code == LBN_SELCHANGE)
        static_cast<ListBox*>(c)->SelectedByUser(static_cast<int>(SendMessageW(from, LB_GETCURSEL, 0, 0)));
      if (code == LBN_DBLCLK) static_cast<ListBox*>(c)->DoubleClickedByUser();
      break;
    default: break;
  }
  return 0;
}

LRESULT FormWindow::OnNotify(LPARAM lParam) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  Control* c = ControlOf(hdr->hwndFrom);
  if (!c || c->Kind() != ControlKind::ListView || Updating()) return 0;
  auto* lv = static_cast<ListView*>(c);
  switch (hdr->code) {
    case LVN_COLUMNCLICK: lv->ColumnClickedByUser(reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem); break;
    case LVN_ITEMCHANGED: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
      if (!(nm->uChanged & LVIF_STATE) || nm->iItem < 0) break;
      UINT changed = nm->uNewState ^ nm->uOldState;
      auto alive = alive_;
      if (changed & LVIS_SELECTED) lv->SelectionChangedByUser(nm->iItem, (nm->uNewState & LVIS_SELECTED) != 0);
      if (*alive && (changed & LVIS_STATEIMAGEMASK) && lv->CheckBoxes() && (nm->uOldState & LVIS_STATEIMAGEMASK))
        lv->CheckedByUser(nm->iItem, ((nm->uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2);
      break;
    }
    case NM_CLICK: lv->ClickReportedByBackend(reinterpret_cast<NMITEMACTIVATE*>(lParam)->iItem); break;
    case NM_DBLCLK: lv->DoubleClickReportedByBackend(); break;
    default: break;
  }
  return 0;
}

LRESULT FormWindow::OnColor(UINT msg, HDC dc, HWND child) {
  Control* c = ControlOf(child);
  if (!c) return DefWindowProcW(Hwnd(), msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child));
  Color back = c->BackColor();
  if (c->Kind() == ControlKind::Label && static_cast<Label*>(c)->Background() == BackStyle::Transparent) {
    Control* parent = c->Parent().AsControl();
    back = parent ? parent->BackColor() : form_.BackColor();
  }
  SetTextColor(dc, Backend::Resolve(c->Enabled() ? c->ForeColor() : gfx::SystemColor(gfx::sys::GrayText)));
  SetBkColor(dc, Backend::Resolve(back));
  return reinterpret_cast<LRESULT>(backend_.BrushFor(back));
}

bool FormWindow::OnSetCursor(HWND target) {
  MousePointer pointer = form_.Pointer();
  if (pointer == MousePointer::Default) {
    if (Control* c = ControlOf(target)) {
      pointer = c->Pointer();
      if (c->Kind() == ControlKind::CustomHost && static_cast<CustomHost*>(c)->Cursor() != MousePointer::Default)
        pointer = static_cast<CustomHost*>(c)->Cursor();
    }
  }
  const wchar_t* id = pointer == MousePointer::Hand        ? IDC_HAND
                      : pointer == MousePointer::Hourglass ? IDC_WAIT
                      : pointer == MousePointer::Arrow     ? IDC_ARROW
                                                           : nullptr;
  if (!id) return false;
  SetCursor(LoadCursorW(nullptr, id));
  return true;
}

void FormWindow::PaintLines(Container& container, HDC dc) {
  for (Control* c : container.Children()) {
    if (c->Kind() != ControlKind::Line || !c->Visible()) continue;
    auto* line = static_cast<Line*>(c);
    const base::win32::OwnedPen pen(CreatePen(PS_SOLID, 1, Backend::Resolve(line->ForeColor())));
    const base::win32::Selection selected(dc, pen.Get());
    MoveToEx(dc, line->From().x, line->From().y, nullptr);
    LineTo(dc, line->To().x, line->To().y);
    // LineTo leaves out its end point; the original's lines include both ends.
    SetPixel(dc, line->To().x, line->To().y, Backend::Resolve(line->ForeColor()));
  }
}

LRESULT FormWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (destroying_) return Default(msg, wParam, lParam);
  bool handled = false;
  LRESULT routed = RouteParentMessage(msg, wParam, lParam, handled);
  if (handled) return routed;
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(Hwnd(), &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, backend_.BrushFor(form_.BackColor()));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Hwnd(), &ps);
      PaintLines(form_, dc);
      EndPaint(Hwnd(), &ps);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE)
        form_.DeactivatedByBackend();
      else
        form_.ActivatedByBackend();
      return Default(msg, wParam, lParam);
    case WM_CLOSE:
      // The model decides: its unloading destroys this window (and this object).
      form_.CloseByUser();
      return 0;
    case WM_MOVE:
    case WM_SIZE:
      if (!Updating() && !IsIconic(Hwnd())) {
        RECT wr, cr;
        GetWindowRect(Hwnd(), &wr);
        GetClientRect(Hwnd(), &cr);
        form_.BoundsChangedByBackend(wr.left, wr.top, Size{cr.right, cr.bottom});
      }
      return Default(msg, wParam, lParam);
    default: return Default(msg, wParam, lParam);
  }
}

// ---------------------------------------------------------------------------
// Lookups for tests and the program

namespace {
FormWindow* PeerOf(const Form& form) { return dynamic_cast<FormWindow*>(form.Peer()); }
}  // namespace

HWND WindowOf(const Form& form) {
  FormWindow* w = PeerOf(form);
  return w ? w->Hwnd() : nullptr;
}

HWND WindowOf(const Control& control) {
  FormWindow* w = PeerOf(control.OwnerForm());
  return w ? w->WindowOf(control) : nullptr;
}

UINT CommandOf(const Menu& item) {
  FormWindow* w = PeerOf(item.OwnerForm());
  return w ? w->CommandOf(item) : 0;
}

}  // namespace ui::win32
