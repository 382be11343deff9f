// The native side of one control of a form: the window that shows it, how a change
// of the model reaches that window, and how the window's notifications become model
// events. One class per kind of control; the form window only dispatches to them.
#pragma once

#include <memory>
#include <string>

#include "base/win32/OwnedHandle.h"
#include "ui/Control.h"

#include <windows.h>

namespace ui::win32 {

class FormWindow;

class ControlPeer {
 public:
  ControlPeer(FormWindow& form, Control& control) : form_(form), control_(control) {}
  virtual ~ControlPeer() = default;
  ControlPeer(const ControlPeer&) = delete;
  ControlPeer& operator=(const ControlPeer&) = delete;

  Control& GetControl() const { return control_; }
  /// The control's window; null when the system refused to make it.
  virtual HWND Window() const = 0;

  /// Brings a new window up to the model (its text and bounds came with it).
  void ApplyAll();
  /// Mirrors one change of the model: the properties every control has here, the
  /// others in the kind's ApplyOwn.
  void Apply(const Change& change);
  /// A WM_COMMAND notification from the window, by its code.
  virtual void Command(WORD code) { (void)code; }
  /// A WM_NOTIFY from the window; the result goes back to the control (0 unless the
  /// notification asks for an answer).
  virtual LRESULT Notify(const NMHDR& header) {
    (void)header;
    return 0;
  }
  /// The colour the window's text sits on (WM_CTLCOLOR…).
  virtual Color Background() const { return control_.BackColor(); }
  /// The pointer over the control while the form sets none.
  virtual MousePointer Pointer() const { return control_.Pointer(); }

  /// Takes the control out of the form's tool tip.
  void RemoveToolTip();
  /// The form's window is going away and takes its children with it: a window of a
  /// system class is left to that, so that it is not destroyed twice.
  virtual void LeaveWindowToParent() {}

 protected:
  /// The properties of this kind of control.
  virtual void ApplyOwn(const Change& change) { (void)change; }
  /// Rows a control already holds when its window is made.
  virtual void ApplyContents() {}
  void ApplyToolTip();
  void SetStyleBits(DWORD mask, DWORD bits);
  /// Makes the window take a changed border (WS_BORDER, WS_EX_CLIENTEDGE).
  void RefreshFrame();

  FormWindow& form_;
  Control& control_;

 private:
  bool toolTipAdded_ = false;
};

/// A control shown by a window of a system class (static, edit, button, list view,
/// list box), which this object owns.
class NativeControl : public ControlPeer {
 public:
  /// Makes the window: `className` with `style` added to a visible-later child's,
  /// `text` as its window text, number `id`, at the control's bounds in `parent`.
  NativeControl(FormWindow& form, Control& control, HWND parent, int id, const wchar_t* className, DWORD style,
                DWORD exStyle, const std::string& text);
  HWND Window() const override { return window_.Get(); }
  void LeaveWindowToParent() override { window_.Release(); }

 protected:
  /// Puts `made` where the window was (same parent, number and place among its
  /// siblings), destroys the old one and brings the new one up to the model.
  void ReplaceWindow(HWND made);

 private:
  base::win32::OwnedWindow window_;
};

/// The peer of `control` in `parent` with window number `id`; none for controls
/// without a window (timers, lines).
std::unique_ptr<ControlPeer> MakeControlPeer(FormWindow& form, Control& control, HWND parent, int id);

}  // namespace ui::win32
