// Child windows of our own class: panels (frames, picture boxes, images) that hold
// and paint, and the host window of a custom-drawn control.
#pragma once

#include <memory>

#include <windows.h>

#include "ui/CustomHost.h"
#include "ui/win32/BaseWindow.h"
#include "base/win32/OwnedHandle.h"

namespace gfx::win32 {
class GdiCanvas;
}

namespace ui::win32 {

class FormWindow;

/// A frame, picture box or image: paints its background, caption or picture and
/// its lines, and passes its children's notifications to the form.
class PanelWindow final : public BaseWindow {
 public:
  PanelWindow(FormWindow& form, Control& control, HWND parent, int id);
  void SetPicture(base::win32::OwnedIcon icon) { picture_ = std::move(icon); }

 private:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc);
  FormWindow& form_;
  Control& control_;
  base::win32::OwnedIcon picture_;
};

/// Hosts a custom control: paints it through an off-screen GDI canvas copied in one
/// step, and feeds it mouse, keyboard and focus input.
class HostWindow final : public BaseWindow {
 public:
  HostWindow(FormWindow& form, CustomHost& host, HWND parent, int id);
  ~HostWindow() override;

 private:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  PointerEvent Pointer(WPARAM wParam, LPARAM lParam, MouseButton button) const;
  void SyncText();
  FormWindow& form_;
  CustomHost& host_;
  std::string text_;
  std::unique_ptr<gfx::win32::GdiCanvas> canvas_;
  bool tracking_ = false;
};

}  // namespace ui::win32
