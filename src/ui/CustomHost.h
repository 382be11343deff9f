// A control of a form that hosts a custom-drawn control: keeps what the control
// asked for (capture, region, cursor, repaints) and feeds it the input the
// backend (or a test) delivers.
#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "ui/Control.h"
#include "ui/CustomControl.h"

namespace ui {

class CustomHost : public Control, private CustomControlSite {
 public:
  /// `control` must outlive the host (Hosted<T> below owns it for you).
  CustomHost(Container& parent, std::string name, CustomControl& control, int index = -1);
  ~CustomHost() override;
  ControlKind Kind() const override { return ControlKind::CustomHost; }

  CustomControl& Hosted() const { return *control_; }

  // --- State the control asked for ---
  bool Captured() const { return captured_; }
  const std::optional<gfx::Region>& ShapeRegion() const { return region_; }
  MousePointer Cursor() const { return cursor_; }
  bool Focused() const { return focused_; }
  /// Repaints requested so far (tests read it; the backend paints).
  int RepaintRequests() const { return repaints_; }

  // --- Input (backends, tests); positions in control pixels ---
  void DeliverPointerMove(const PointerEvent& e);
  void DeliverPointerDown(const PointerEvent& e);
  /// Also reports a click when the left button went down and comes up on the control.
  void DeliverPointerUp(const PointerEvent& e);
  void DeliverDoubleClick(const PointerEvent& e);
  void DeliverKeyDown(int key, int modifiers = 0);
  void DeliverKeyUp(int key, int modifiers = 0);
  void DeliverFocus(bool focused);
  /// The backend lost the capture (another window took it); the control hears of it
  /// when it held the capture.
  void CaptureLostByBackend();
  /// A full click by a user: moves onto the centre, presses and releases the left button.
  void ClickCentre();
  /// True when `p` is a point of the control that takes input (inside its region).
  bool HitTest(Point p) const;

 protected:
  void PropertyChanged(Property p) override;

 private:
  void Invalidate() override;
  void SetCapture(bool capture) override;
  bool HasCapture() const override { return captured_; }
  void SetRegion(std::optional<gfx::Region> region) override;
  void RequestSize(Size size) override;
  Size ClientSize() const override { return Size{Width(), Height()}; }
  void SetCursor(MousePointer pointer) override;
  bool IsEnabled() const override { return IsEffectivelyEnabled(); }
  bool HasFocus() const override { return focused_; }

  CustomControl* control_;
  bool captured_ = false;
  bool leftDownInside_ = false;
  bool focused_ = false;
  std::optional<gfx::Region> region_;
  MousePointer cursor_ = MousePointer::Default;
  int repaints_ = 0;
};

/// A host that owns its control: `ui::Hosted<AbuttonView> a1{panel, "a1"};` then
/// `a1->SetCaption(...)`. Arguments after the name go to T's constructor.
template <class T>
class Hosted : private std::unique_ptr<T>, public CustomHost {
 public:
  template <class... Args>
  Hosted(Container& parent, std::string name, Args&&... args)
      : std::unique_ptr<T>(std::make_unique<T>(std::forward<Args>(args)...)),
        CustomHost(parent, std::move(name), **static_cast<std::unique_ptr<T>*>(this)) {}
  T* operator->() const { return std::unique_ptr<T>::get(); }
  T& operator*() const { return *std::unique_ptr<T>::get(); }
};

}  // namespace ui
