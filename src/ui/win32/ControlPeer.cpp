// What every control's window shares: placement, state, font, tool tip; the windows
// of system classes; and the one place that picks a peer by the kind of control.
#include "ui/win32/ControlPeer.h"

#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/win32/BasicControlPeers.h"
#include "ui/win32/ChildWindows.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/ListBoxPeer.h"
#include "ui/win32/ListViewPeer.h"
#include "ui/win32/Wide.h"
#include "ui/win32/Win32Backend.h"

#include <windows.h>
#include <commctrl.h>

namespace ui::win32 {

// ---------------------------------------------------------------------------
// Every control

void ControlPeer::ApplyAll() {
  // Columns and images before the rows that use them; visibility last.
  for (Property p : {Property::Font, Property::Columns, Property::ImageLists, Property::Style, Property::Enabled,
                     Property::Value, Property::Picture, Property::Region, Property::ToolTip})
    Apply(Change{p, -1});
  // This calls a virtual hook, so the peer must be fully constructed: CreatePeer calls ApplyAll
  // only once MakeControlPeer has returned. It also raises updating_ around the call, so
  // notifications set off by filling in rows are not taken for user input.
  ApplyContents();
  Apply(Change{Property::Visible, -1});
}

void ControlPeer::Apply(const Change& change) {
  HWND h = Window();
  switch (change.property) {
    // SW_SHOWNA shows the window without activating it.
    case Property::Visible: ShowWindow(h, control_.Visible() ? SW_SHOWNA : SW_HIDE); break;
    case Property::Enabled: EnableWindow(h, control_.Enabled()); break;
    case Property::Bounds:
      MoveWindow(h, control_.Left(), control_.Top(), control_.Width(), control_.Height(), TRUE);
      break;
    case Property::ForeColor:
    // TRUE erases the background as well, so a changed BackColor shows; Repaint below passes FALSE
    // and keeps what is there.
    case Property::BackColor: InvalidateRect(h, nullptr, TRUE); break;
    case Property::Font:
      // WM_SETFONT does not hand over the font: the handle must stay valid for as long as the
      // window uses it.
      SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(form_.GetBackend().FontFor(control_.GetFont())), TRUE);
      break;
    case Property::ToolTip: ApplyToolTip(); break;
    case Property::MousePointer: break;  // asked for at WM_SETCURSOR
    case Property::Repaint: InvalidateRect(h, nullptr, FALSE); break;
    case Property::Interval: break;
    default: ApplyOwn(change); break;
  }
}

void ControlPeer::ApplyToolTip() {
  HWND tips = form_.ToolTipWindow();
  if (!tips) return;
  const std::string& tip = control_.ToolTip();
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  // The tool is identified by its window handle in uId, and TTF_SUBCLASS lets the tool tip watch
  // that window's mouse messages itself, so no message loop has to relay them.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = form_.Hwnd();
  ti.uId = reinterpret_cast<UINT_PTR>(Window());
  std::wstring text = Wide(tip);
  ti.lpszText = text.data();
  // The old entry goes first, so a new text replaces it; with an empty tip the work ends here and
  // the control has none.
  RemoveToolTip();
  if (!tip.empty()) toolTipAdded_ = SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

// Finds the entry by the form's window and the control's window, the same pair ApplyToolTip
// registered, so it must run while Window() still returns that handle. Without an entry it does
// nothing, so repeated calls are harmless.
void ControlPeer::RemoveToolTip() {
  HWND tips = form_.ToolTipWindow();
  if (!toolTipAdded_ || !tips) return;
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = form_.Hwnd();
  ti.uId = reinterpret_cast<UINT_PTR>(Window());
  SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  toolTipAdded_ = false;
}

void ControlPeer::SetStyleBits(DWORD mask, DWORD bits) {
  HWND h = Window();
  LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
  // Clears the bits in `mask`, then sets `bits`: style 0x6 with mask 0x3 and bits 0x1 becomes 0x4,
  // then 0x5. Bits outside the mask can be set but not cleared.
  style = (style & ~static_cast<LONG_PTR>(mask)) | static_cast<LONG_PTR>(bits);
  SetWindowLongPtrW(h, GWL_STYLE, style);
}

void ControlPeer::RefreshFrame() {
  // Position, size and stacking stay as they are; SWP_FRAMECHANGED alone makes the system
  // recalculate the frame, which it otherwise keeps cached after a style change.
  SetWindowPos(Window(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// ---------------------------------------------------------------------------
// Windows of system classes

NativeControl::NativeControl(FormWindow& form, Control& control, HWND parent, int id, const wchar_t* className,
                             DWORD style, DWORD exStyle, const std::string& text)
    : ControlPeer(form, control) {
  // For a child window the menu argument carries its number. WS_VISIBLE is not added here, so the
  // window stays hidden until ApplyAll reaches Visible. If creation fails, Window() is null and
  // CreatePeer drops the peer.
  window_.Reset(CreateWindowExW(exStyle, className, Wide(text).c_str(), WS_CHILD | WS_CLIPSIBLINGS | style,
                                control.Left(), control.Top(), control.Width(), control.Height(), parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr));
}

void NativeControl::ReplaceWindow(HWND made) {
  HWND old = window_.Get();
  // Directly below the old window, which then leaves its place to it.
  SetWindowPos(made, old, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Must come before the Reset, while Window() still names the window the tip was registered for.
  RemoveToolTip();
  window_.Reset(made);
  // Needs Window() to return the new handle already, since the form files the peer under it; `old`
  // now serves only as the key to erase.
  form_.WindowReplaced(old, *this);
  // Only font, enabled state and tool tip are carried over here; anything else the new window
  // should show must come with it or from the caller.
  SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(form_.GetBackend().FontFor(control_.GetFont())), FALSE);
  EnableWindow(made, control_.Enabled());
  ApplyToolTip();
}

// ---------------------------------------------------------------------------
// The peer for each kind

std::unique_ptr<ControlPeer> MakeControlPeer(FormWindow& form, Control& control, HWND parent, int id) {
  // The casts are unchecked, so Kind() must match the object's real class.
  switch (control.Kind()) {
    case ControlKind::Label: return std::make_unique<LabelPeer>(form, static_cast<Label&>(control), parent, id);
    case ControlKind::TextBox: return std::make_unique<TextBoxPeer>(form, static_cast<TextBox&>(control), parent, id);
    case ControlKind::CheckBox:
      return std::make_unique<CheckBoxPeer>(form, static_cast<CheckBox&>(control), parent, id);
    case ControlKind::CommandButton:
      return std::make_unique<CommandButtonPeer>(form, static_cast<CommandButton&>(control), parent, id);
    case ControlKind::ListView:
      return std::make_unique<ListViewPeer>(form, static_cast<ListView&>(control), parent, id);
    case ControlKind::ListBox:
    case ControlKind::FileListBox:
      return std::make_unique<ListBoxPeer>(form, static_cast<ListBox&>(control), parent, id);
    case ControlKind::Frame:
    case ControlKind::PictureBox:
    case ControlKind::Image: return std::make_unique<PanelWindow>(form, control, parent, id);
    case ControlKind::CustomHost:
      return std::make_unique<HostWindow>(form, static_cast<CustomHost&>(control), parent, id);
    // A line is painted by its container and a timer shows nothing; CreatePeer registers nothing
    // for the null result.
    case ControlKind::Line:
    case ControlKind::Timer: break;
  }
  return nullptr;
}

}  // namespace ui::win32
