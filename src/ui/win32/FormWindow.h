// A loaded form's native side: its top-level window, a peer per control (see
// ControlPeer.h), its menu bar, and the routing of native notifications to the peers.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "base/win32/OwnedHandle.h"
#include "ui/Backend.h"
#include "ui/Control.h"
#include "ui/NativeControlIds.h"
#include "ui/win32/BaseWindow.h"

#include <windows.h>

namespace ui::win32 {

class Backend;
class ControlPeer;

class FormWindow final : public FormPeer, public BaseWindow {
 public:
  FormWindow(Backend& backend, Form& form);
  ~FormWindow() override;

  void FormChanged(FormProperty p) override;
  void Activate() override;
  void ControlChanged(Control& c, const Change& change) override;
  void ControlAdded(Control& c) override;
  void ControlRemoved(Control& c) override;
  void PopupMenu(Menu& menu) override;
  Size OuterSize() const override;

  Form& GetForm() const { return form_; }
  Backend& GetBackend() const { return backend_; }
  HWND WindowOf(const Control& c) const;
  UINT CommandOf(const Menu& item) const;
  /// True while the backend itself changes native state (its notifications are ignored).
  bool Updating() const { return updating_ > 0 || destroying_; }
  /// The form's tool tip window; null when the system made none.
  HWND ToolTipWindow() const { return toolTip_.Get(); }
  /// False once this object is gone: a handler that may unload the form keeps a copy.
  std::shared_ptr<const bool> AliveToken() const { return alive_; }
  /// A peer made a new window in place of `old`.
  void WindowReplaced(HWND old, ControlPeer& peer);

  /// Messages that native controls send to their parent (ours or a container of
  /// ours): commands, notifications, colours, cursors. Sets `handled`.
  LRESULT RouteParentMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  /// Paints the lines that sit directly in `container`, in its client coordinates.
  void PaintLines(Container& container, HDC dc);
  /// Tab and Shift+Tab in the order the form declares its controls.
  bool HandleNavigationKey(const MSG& msg) override;
  /// The control window that Tab (or Shift+Tab, `backwards`) moves to from `from`:
  /// the next visible, enabled tab stop in declaration order, round the end; null
  /// when there is none.
  HWND NextTabStop(HWND from, bool backwards) const;

 private:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  DWORD Style() const;
  DWORD ExStyle() const;
  void ApplyBounds();
  void ApplyStyle();
  void RebuildMenuBar();
  HMENU BuildMenu(Menu& menu, bool popup);
  void CreatePeer(Control& c, int id);
  HWND ParentWindowOf(Control& c) const;
  ControlPeer* PeerOf(const Control& c) const;
  ControlPeer* PeerOf(HWND hwnd) const;
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnNotify(LPARAM lParam);
  LRESULT OnColor(UINT msg, HDC dc, HWND child);
  bool OnSetCursor(HWND target);

  Backend& backend_;
  Form& form_;
  std::vector<std::unique_ptr<ControlPeer>> peers_;  // in creation order
  std::map<const Control*, ControlPeer*> byControl_;
  std::map<HWND, ControlPeer*> byHwnd_;
  base::win32::OwnedMenu menuBar_;
  std::vector<Menu*> commands_;  // command id − kFirstCommand → item
  base::win32::OwnedWindow toolTip_;
  int updating_ = 0;
  bool destroying_ = false;
  int nextId_ = kFirstNativeControlId;  // for controls made after loading
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui::win32
