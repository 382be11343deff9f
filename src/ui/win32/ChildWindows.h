// Child windows of our own class, each the peer of its control: panels (frames,
// picture boxes, images) that hold and paint, and the host window of a custom-drawn
// control.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/win32/OwnedHandle.h"
#include "ui/CustomHost.h"
#include "ui/win32/BaseWindow.h"
#include "ui/win32/ControlPeer.h"

#include <windows.h>

namespace gfx::win32 {
class GdiCanvas;
}

namespace ui::win32 {

class FormWindow;

/// A frame, picture box or image: paints its background, caption or picture and
/// its lines, and passes its children's notifications to the form.
class PanelWindow final : public ControlPeer, public BaseWindow {
 public:
  PanelWindow(FormWindow& form, Control& control, HWND parent, int id);
  HWND Window() const override { return Hwnd(); }

 private:
  void ApplyOwn(const Change& change) override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc);
  base::win32::OwnedIcon picture_;
};

/// Hosts a custom control: paints it through an off-screen GDI canvas copied in one
/// step, and feeds it mouse, keyboard and focus input.
class HostWindow final : public ControlPeer, public BaseWindow {
 public:
  HostWindow(FormWindow& form, CustomHost& host, HWND parent, int id);
  ~HostWindow() override;
  HWND Window() const override { return Hwnd(); }
  /// The control's own cursor wins over the control's pointer.
  MousePointer Pointer() const override;

 private:
  void ApplyOwn(const Change& change) override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  PointerEvent EventAt(WPARAM wParam, LPARAM lParam, MouseButton button) const;
  /// After input whose handler may have run a modal box: a pointer that is no longer
  /// over the control reaches it as a move to where it is, so what the control shows
  /// for a pointer over it (a button's hover) ends.
  void RecheckPointerAfter(const std::function<void()>& deliver);
  void SyncText();
  CustomHost& host_;
  std::string text_;
  std::unique_ptr<gfx::win32::GdiCanvas> canvas_;
  bool tracking_ = false;
};

}  // namespace ui::win32
