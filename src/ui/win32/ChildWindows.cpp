// Panels and custom-control hosts: painting, input, and passing notifications on.
#include "ui/win32/ChildWindows.h"

#include "gfx/win32/GdiCanvas.h"
#include "ui/BasicControls.h"
#include "ui/Form.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/NativeIcons.h"
#include "ui/win32/Wide.h"
#include "ui/win32/Win32Backend.h"

#include <windows.h>
#include <windowsx.h>

namespace ui::win32 {

// ---------------------------------------------------------------------------
// Panels

PanelWindow::PanelWindow(FormWindow& form, Control& control, HWND parent, int id) : ControlPeer(form, control) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  Create(WS_EX_CONTROLPARENT, style, L"", control.Left(), control.Top(), control.Width(), control.Height(), parent,
         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
}

void PanelWindow::ApplyOwn(const Change& change) {
  const ControlKind kind = control_.Kind();
  switch (change.property) {
    case Property::Caption:
    case Property::Text:
      if (kind == ControlKind::Frame) InvalidateRect(Hwnd(), nullptr, TRUE);
      break;
    case Property::Picture: {
      const Icon* icon = kind == ControlKind::PictureBox ? &static_cast<PictureBox&>(control_).Picture()
                         : kind == ControlKind::Image    ? &static_cast<Image&>(control_).Picture()
                                                         : nullptr;
      picture_ = icon ? MakeIcon(*icon) : base::win32::OwnedIcon{};
      InvalidateRect(Hwnd(), nullptr, TRUE);
      break;
    }
    case Property::Alignment:
    case Property::Style: {
      if (kind == ControlKind::Frame) break;
      bool border =
          kind == ControlKind::PictureBox && static_cast<PictureBox&>(control_).Border() == BorderStyle::FixedSingle;
      LONG_PTR ex = GetWindowLongPtrW(Hwnd(), GWL_EXSTYLE);
      SetWindowLongPtrW(Hwnd(), GWL_EXSTYLE,
                        border ? (ex | WS_EX_CLIENTEDGE) : (ex & ~static_cast<LONG_PTR>(WS_EX_CLIENTEDGE)));
      RefreshFrame();
      break;
    }
    default: break;
  }
}

void PanelWindow::Paint(HDC dc) {
  RECT r;
  GetClientRect(Hwnd(), &r);
  if (control_.Kind() == ControlKind::Frame) {
    auto& frame = static_cast<Frame&>(control_);
    const base::win32::Selection font(dc, form_.GetBackend().FontFor(frame.GetFont()));
    std::wstring caption = Wide(frame.Caption());
    SIZE text{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    RECT edge = r;
    edge.top += text.cy / 2;
    DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
    if (!caption.empty()) {
      SetBkColor(dc, Backend::Resolve(frame.BackColor()));
      SetTextColor(dc, Backend::Resolve(frame.Enabled() ? frame.ForeColor() : gfx::SystemColor(gfx::sys::GrayText)));
      SetBkMode(dc, OPAQUE);
      TextOutW(dc, 8, 0, caption.c_str(), static_cast<int>(caption.size()));
    }
  } else if (picture_) {
    bool stretch = control_.Kind() == ControlKind::Image && static_cast<Image&>(control_).Stretch();
    DrawIconEx(dc, 0, 0, picture_.Get(), stretch ? r.right : 0, stretch ? r.bottom : 0, 0, nullptr, DI_NORMAL);
  }
  if (Container* inner = control_.AsContainer()) form_.PaintLines(*inner, dc);
}

LRESULT PanelWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (form_.Updating() && msg != WM_PAINT && msg != WM_ERASEBKGND && msg != WM_CTLCOLORSTATIC &&
      msg != WM_CTLCOLORBTN && msg != WM_CTLCOLOREDIT && msg != WM_CTLCOLORLISTBOX)
    return Default(msg, wParam, lParam);
  bool handled = false;
  LRESULT routed = form_.RouteParentMessage(msg, wParam, lParam, handled);
  if (handled) return routed;
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(Hwnd(), &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, form_.GetBackend().BrushFor(control_.BackColor()));
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Hwnd(), &ps);
      Paint(dc);
      EndPaint(Hwnd(), &ps);
      return 0;
    }
    case WM_LBUTTONUP:
      if (control_.Kind() == ControlKind::PictureBox) static_cast<PictureBox&>(control_).Click();
      if (control_.Kind() == ControlKind::Image) static_cast<Image&>(control_).Click();
      return 0;
    default: return Default(msg, wParam, lParam);
  }
}

// ---------------------------------------------------------------------------
// Custom-control hosts

HostWindow::HostWindow(FormWindow& form, CustomHost& host, HWND parent, int id) : ControlPeer(form, host), host_(host) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (host.Hosted().TakesFocus() ? WS_TABSTOP : 0);
  Create(0, style, L"", host.Left(), host.Top(), host.Width(), host.Height(), parent,
         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
  SyncText();
}

HostWindow::~HostWindow() = default;

MousePointer HostWindow::Pointer() const {
  return host_.Cursor() != MousePointer::Default ? host_.Cursor() : host_.Pointer();
}

void HostWindow::ApplyOwn(const Change& change) {
  switch (change.property) {
    case Property::Capture:
      if (host_.Captured())
        SetCapture(Hwnd());
      else if (GetCapture() == Hwnd())
        ReleaseCapture();
      break;
    case Property::Region: {
      const auto& region = host_.ShapeRegion();
      base::win32::OwnedRegion native;
      if (region) native = gfx::win32::CreateNativeRegion(*region);
      // The window owns the region once it is set.
      if (SetWindowRgn(Hwnd(), native.Get(), TRUE)) native.Release();
      break;
    }
    default: break;
  }
}

// The window's text follows what the control shows (or its name when it shows no
// text), so that accessibility tools and test drivers can find a skinned button by
// its caption. Checked on every paint: a caption change always repaints.
void HostWindow::SyncText() {
  std::string text = host_.Hosted().AccessibleText();
  if (text.empty()) text = host_.Name();
  if (text == text_) return;
  text_ = std::move(text);
  SetText(Hwnd(), text_);
}

PointerEvent HostWindow::EventAt(WPARAM wParam, LPARAM lParam, MouseButton button) const {
  PointerEvent e;
  e.position = Point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  e.button = button;
  e.buttonsHeld = ((wParam & MK_LBUTTON) ? static_cast<int>(MouseButton::Left) : 0) |
                  ((wParam & MK_RBUTTON) ? static_cast<int>(MouseButton::Right) : 0) |
                  ((wParam & MK_MBUTTON) ? static_cast<int>(MouseButton::Middle) : 0);
  e.modifiers = ((wParam & MK_SHIFT) ? modifier::Shift : 0) | ((wParam & MK_CONTROL) ? modifier::Control : 0) |
                (GetKeyState(VK_MENU) < 0 ? modifier::Alt : 0);
  return e;
}

void HostWindow::RecheckPointerAfter(const std::function<void()>& deliver) {
  auto alive = form_.AliveToken();
  deliver();
  // The handler may have closed the form, and this window with it.
  if (!*alive || !IsWindow(Hwnd())) return;
  POINT at{};
  if (!GetCursorPos(&at) || WindowFromPoint(at) == Hwnd()) return;
  ScreenToClient(Hwnd(), &at);
  PointerEvent moved;
  moved.position = Point{at.x, at.y};
  moved.buttonsHeld = (GetKeyState(VK_LBUTTON) < 0 ? static_cast<int>(MouseButton::Left) : 0) |
                      (GetKeyState(VK_RBUTTON) < 0 ? static_cast<int>(MouseButton::Right) : 0) |
                      (GetKeyState(VK_MBUTTON) < 0 ? static_cast<int>(MouseButton::Middle) : 0);
  host_.DeliverPointerMove(moved);
}

LRESULT HostWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (form_.Updating() && msg != WM_PAINT && msg != WM_ERASEBKGND) return Default(msg, wParam, lParam);
  switch (msg) {
    case WM_ERASEBKGND: return 1;  // the control paints every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Hwnd(), &ps);
      RECT r;
      GetClientRect(Hwnd(), &r);
      Size size{r.right, r.bottom};
      if (!canvas_)
        canvas_ = std::make_unique<gfx::win32::GdiCanvas>(size);
      else
        canvas_->Resize(size);
      SyncText();
      if (canvas_->IsValid()) {
        host_.Hosted().Paint(*canvas_);
        canvas_->CopyTo(dc);
      } else {
        // No off-screen bitmap: paint straight onto the window.
        gfx::win32::GdiCanvas direct(dc, size);
        host_.Hosted().Paint(direct);
      }
      EndPaint(Hwnd(), &ps);
      return 0;
    }
    case WM_MOUSEMOVE: host_.DeliverPointerMove(EventAt(wParam, lParam, MouseButton::None)); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (msg == WM_LBUTTONDOWN && host_.Hosted().TakesFocus()) SetFocus(Hwnd());
      host_.DeliverPointerDown(EventAt(wParam, lParam,
                                       msg == WM_LBUTTONDOWN   ? MouseButton::Left
                                       : msg == WM_RBUTTONDOWN ? MouseButton::Right
                                                               : MouseButton::Middle));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const PointerEvent up = EventAt(wParam, lParam,
                                      msg == WM_LBUTTONUP   ? MouseButton::Left
                                      : msg == WM_RBUTTONUP ? MouseButton::Right
                                                            : MouseButton::Middle);
      RecheckPointerAfter([&] { host_.DeliverPointerUp(up); });
      return 0;
    }
    case WM_LBUTTONDBLCLK: host_.DeliverDoubleClick(EventAt(wParam, lParam, MouseButton::Left)); return 0;
    case WM_KEYDOWN:
      host_.DeliverKeyDown(static_cast<int>(wParam), (GetKeyState(VK_SHIFT) < 0 ? modifier::Shift : 0) |
                                                         (GetKeyState(VK_CONTROL) < 0 ? modifier::Control : 0));
      return 0;
    case WM_KEYUP: {
      const int modifiers =
          (GetKeyState(VK_SHIFT) < 0 ? modifier::Shift : 0) | (GetKeyState(VK_CONTROL) < 0 ? modifier::Control : 0);
      RecheckPointerAfter([&] { host_.DeliverKeyUp(static_cast<int>(wParam), modifiers); });
      return 0;
    }
    case WM_GETDLGCODE:
      // Enter and Space belong to the button while it has the focus; Tab still moves on.
      return DLGC_WANTCHARS | DLGC_WANTARROWS |
             ((lParam && reinterpret_cast<MSG*>(lParam)->wParam == VK_RETURN) ? DLGC_WANTMESSAGE : 0);
    case WM_SETFOCUS: host_.DeliverFocus(true); return 0;
    case WM_KILLFOCUS: host_.DeliverFocus(false); return 0;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != Hwnd()) host_.CaptureLostByBackend();
      return 0;
    case WM_SETCURSOR: {
      bool handled = false;
      LRESULT r = form_.RouteParentMessage(msg, reinterpret_cast<WPARAM>(Hwnd()), lParam, handled);
      return handled ? r : Default(msg, wParam, lParam);
    }
    default: return Default(msg, wParam, lParam);
  }
}

}  // namespace ui::win32
