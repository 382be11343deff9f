// The native side of a form: window styles, menus, and the dispatch of model changes
// and native notifications to the peers of its controls.
#include "ui/win32/FormWindow.h"

#include <algorithm>

#include "gfx/win32/GdiCanvas.h"
#include "ui/BasicControls.h"
#include "ui/Form.h"
#include "ui/Menu.h"
#include "ui/win32/ControlPeer.h"
#include "ui/win32/NativeIcons.h"
#include "ui/win32/Wide.h"
#include "ui/win32/Win32Backend.h"

#include <windows.h>
#include <commctrl.h>

namespace ui::win32 {

using base::win32::OwnedIcon;
using base::win32::OwnedMenu;

namespace {
constexpr UINT kFirstCommand = 100;
}  // namespace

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
  const NativeControlIds ids(form_);
  for (Control* c : ids.Controls()) CreatePeer(*c, ids.IdOf(*c));
  nextId_ = ids.NextFree();
  --updating_;
  if (form_.Topmost()) FormChanged(FormProperty::Topmost);
}

FormWindow::~FormWindow() {
  *alive_ = false;
  destroying_ = true;
  // The form's window takes the system controls with it; panels and hosts go with
  // their objects.
  for (auto& peer : peers_) peer->LeaveWindowToParent();
  if (HWND h = Hwnd()) {
    SetMenu(h, nullptr);
    peers_.clear();
    toolTip_.Reset();
    DestroyWindow(h);
  } else {
    // Gone already, and the tool tip it owned with it.
    toolTip_.Release();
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
      OwnedIcon oldBig(
          reinterpret_cast<HICON>(SendMessageW(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Release()))));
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
  UINT chosen = static_cast<UINT>(
      TrackPopupMenuEx(popup.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, pt.x, pt.y, Hwnd(), nullptr));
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

ControlPeer* FormWindow::PeerOf(const Control& c) const {
  auto it = byControl_.find(&c);
  return it == byControl_.end() ? nullptr : it->second;
}

ControlPeer* FormWindow::PeerOf(HWND hwnd) const {
  auto it = byHwnd_.find(hwnd);
  return it == byHwnd_.end() ? nullptr : it->second;
}

HWND FormWindow::WindowOf(const Control& c) const {
  ControlPeer* peer = PeerOf(c);
  return peer ? peer->Window() : nullptr;
}

void FormWindow::CreatePeer(Control& c, int id) {
  HWND parent = ParentWindowOf(c);
  if (!parent) return;
  std::unique_ptr<ControlPeer> peer = MakeControlPeer(*this, c, parent, id);
  if (!peer || !peer->Window()) return;
  HWND h = peer->Window();
  // Each new child goes on top of its siblings, so that a control declared later
  // covers the ones before it (a panel over the backdrop it sits on), as the forms
  // are laid out; Windows itself would leave the first-created child on top.
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ControlPeer& ref = *peer;
  byHwnd_[h] = &ref;
  byControl_[&c] = &ref;
  peers_.push_back(std::move(peer));
  ++updating_;
  ref.ApplyAll();
  --updating_;
}

void FormWindow::WindowReplaced(HWND old, ControlPeer& peer) {
  byHwnd_.erase(old);
  byHwnd_[peer.Window()] = &peer;
}

void FormWindow::ControlAdded(Control& c) {
  if (!HasNativeWindow(c.Kind())) return;
  CreatePeer(c, nextId_++);
  if (HWND h = WindowOf(c)) ShowWindow(h, c.Visible() ? SW_SHOW : SW_HIDE);
}

void FormWindow::ControlRemoved(Control& c) {
  auto it = std::find_if(peers_.begin(), peers_.end(), [&c](const auto& p) { return &p->GetControl() == &c; });
  if (it == peers_.end()) {
    // No virtual calls here: the control is being destroyed. Whatever it was (a
    // line, a timer), repainting its container is harmless.
    if (!destroying_) InvalidateRect(ParentWindowOf(c), nullptr, TRUE);
    return;
  }
  std::unique_ptr<ControlPeer> peer = std::move(*it);
  peers_.erase(it);
  byControl_.erase(&c);
  byHwnd_.erase(peer->Window());
  peer->RemoveToolTip();
}

void FormWindow::ControlChanged(Control& c, const Change& change) {
  if (!Hwnd() || destroying_) return;
  if (c.Kind() == ControlKind::Line) {
    // Lines have no window: their container repaints them.
    InvalidateRect(ParentWindowOf(c), nullptr, TRUE);
    return;
  }
  ControlPeer* peer = PeerOf(c);
  if (!peer) return;
  ++updating_;
  peer->Apply(change);
  --updating_;
}

// ---------------------------------------------------------------------------
// Messages

bool FormWindow::HandleNavigationKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB) return false;
  // A control that takes Tab itself keeps it, as with the system's dialog keys.
  const LRESULT wants = SendMessageW(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
  if (wants & (DLGC_WANTTAB | DLGC_WANTMESSAGE)) return false;
  // The system's own tab order follows the stacking, which is the reverse of the
  // declaration (see CreatePeer); the forms' tab order is their declaration.
  HWND next = NextTabStop(GetFocus(), GetKeyState(VK_SHIFT) < 0);
  if (!next) return false;
  if (SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(next, EM_SETSEL, 0, -1);
  SetFocus(next);
  return true;
}

HWND FormWindow::NextTabStop(HWND from, bool backwards) const {
  const int count = static_cast<int>(peers_.size());
  if (count == 0) return nullptr;
  // The control holding the focus, or holding the window that has it.
  int at = -1;
  for (HWND w = from; w && w != Hwnd() && at < 0; w = GetParent(w))
    for (int i = 0; i < count; ++i)
      if (peers_[static_cast<std::size_t>(i)]->Window() == w) at = i;
  if (at < 0) at = backwards ? 0 : count - 1;  // from nowhere: the first (or last) tab stop
  auto isTabStop = [this](HWND h) {
    if (!h || !(GetWindowLongPtrW(h, GWL_STYLE) & WS_TABSTOP) || !IsWindowVisible(h)) return false;
    for (HWND w = h; w && w != Hwnd(); w = GetParent(w))
      if (!IsWindowEnabled(w)) return false;
    return true;
  };
  for (int step = 1; step <= count; ++step) {
    const int i = ((at + (backwards ? -step : step)) % count + count) % count;
    HWND h = peers_[static_cast<std::size_t>(i)]->Window();
    if (isTabStop(h)) return h;
  }
  return nullptr;
}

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
  if (ControlPeer* peer = PeerOf(from)) peer->Command(HIWORD(wParam));
  return 0;
}

LRESULT FormWindow::OnNotify(LPARAM lParam) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (Updating()) return 0;
  if (ControlPeer* peer = PeerOf(header->hwndFrom)) return peer->Notify(*header);
  return 0;
}

LRESULT FormWindow::OnColor(UINT msg, HDC dc, HWND child) {
  ControlPeer* peer = PeerOf(child);
  if (!peer) return DefWindowProcW(Hwnd(), msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child));
  const Control& c = peer->GetControl();
  const Color back = peer->Background();
  SetTextColor(dc, Backend::Resolve(c.Enabled() ? c.ForeColor() : gfx::SystemColor(gfx::sys::GrayText)));
  SetBkColor(dc, Backend::Resolve(back));
  return reinterpret_cast<LRESULT>(backend_.BrushFor(back));
}

bool FormWindow::OnSetCursor(HWND target) {
  MousePointer pointer = form_.Pointer();
  if (pointer == MousePointer::Default) {
    if (ControlPeer* peer = PeerOf(target)) pointer = peer->Pointer();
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
