// A loaded form's native side: its top-level window, a native window per control,
// its menu bar, and the mapping of native notifications to model events.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <windows.h>

#include "ui/Backend.h"
#include "ui/Control.h"
#include "ui/win32/BaseWindow.h"
#include "base/win32/OwnedHandle.h"
#include "ui/win32/OwnedImageList.h"

namespace ui::win32 {

class Backend;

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
  Control* ControlOf(HWND hwnd) const;
  /// True while the backend itself changes native state (its notifications are ignored).
  bool Updating() const { return updating_ > 0 || destroying_; }

  /// Messages that native controls send to their parent (ours or a container of
  /// ours): commands, notifications, colours, cursors. Sets `handled`.
  LRESULT RouteParentMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  /// Paints the lines that sit directly in `container`, in its client coordinates.
  void PaintLines(Container& container, HDC dc);

 private:
  struct View;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  DWORD Style() const;
  DWORD ExStyle() const;
  void ApplyBounds();
  void ApplyStyle();
  void RebuildMenuBar();
  HMENU BuildMenu(Menu& menu, bool popup);
  void CreateView(Control& c);
  HWND ParentWindowOf(Control& c) const;
  void ApplyAll(View& v);
  void Apply(View& v, const Change& change);
  void ApplyToolTip(View& v);
  void FillListView(View& v);
  void InsertListItem(View& v, int row);
  void UpdateListItem(View& v, int row);
  void RebuildImageList(View& v);
  void FillListBox(View& v);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnNotify(LPARAM lParam);
  LRESULT OnColor(UINT msg, HDC dc, HWND child);
  bool OnSetCursor(HWND target);

  Backend& backend_;
  Form& form_;
  std::map<const Control*, std::unique_ptr<View>> views_;
  std::map<HWND, Control*> byHwnd_;
  base::win32::OwnedMenu menuBar_;
  std::vector<Menu*> commands_;  // command id − kFirstCommand → item
  base::win32::OwnedWindow toolTip_;
  int updating_ = 0;
  bool destroying_ = false;
  int nextId_ = 1000;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui::win32
