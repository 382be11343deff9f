// Hosting a custom-drawn control: its requests to the host and the input fed to it.
#include "ui/CustomHost.h"

namespace ui {

CustomHost::CustomHost(Container& parent, std::string name, CustomControl& control, int index)
    : Control(parent, std::move(name), index), control_(&control) {
  control_->Attach(this);
}

CustomHost::~CustomHost() { control_->Attach(nullptr); }

void CustomHost::Invalidate() {
  ++repaints_;
  Notify(Property::Repaint);
}

void CustomHost::SetCapture(bool capture) {
  if (captured_ == capture) return;
  captured_ = capture;
  Notify(Property::Capture);
}

void CustomHost::SetRegion(std::optional<gfx::Region> region) {
  region_ = std::move(region);
  Notify(Property::Region);
}

void CustomHost::RequestSize(Size size) { Move(Left(), Top(), size.width, size.height); }

void CustomHost::SetCursor(MousePointer pointer) {
  if (cursor_ == pointer) return;
  cursor_ = pointer;
  Notify(Property::MousePointer);
}

void CustomHost::PropertyChanged(Property p) {
  if (p == Property::Bounds) {
    Size s{Width(), Height()};
    GetRuntime().Dispatch([&] { control_->Resized(s); });
  } else if (p == Property::Enabled) {
    bool on = IsEffectivelyEnabled();
    GetRuntime().Dispatch([&] { control_->EnabledChanged(on); });
  }
}

bool CustomHost::HitTest(Point p) const {
  if (p.x < 0 || p.y < 0 || p.x >= Width() || p.y >= Height()) return false;
  if (!region_) return true;
  // By the region's spans, which every platform computes alike.
  for (const gfx::Span& span : region_->Spans())
    if (span.y == p.y && p.x >= span.left && p.x < span.right) return true;
  return false;
}

void CustomHost::DeliverPointerMove(const PointerEvent& e) {
  if (!IsEffectivelyEnabled()) return;
  GetRuntime().Dispatch([&] { control_->PointerMove(e); });
}

void CustomHost::DeliverPointerDown(const PointerEvent& e) {
  if (!IsEffectivelyEnabled()) return;
  if (e.button == MouseButton::Left) leftDownInside_ = HitTest(e.position);
  GetRuntime().Dispatch([&] { control_->PointerDown(e); });
}

void CustomHost::DeliverPointerUp(const PointerEvent& e) {
  if (!IsEffectivelyEnabled()) return;
  bool click = e.button == MouseButton::Left && leftDownInside_ && HitTest(e.position);
  if (e.button == MouseButton::Left) leftDownInside_ = false;
  GetRuntime().Dispatch([&] {
    control_->PointerUp(e);
    if (click) control_->Clicked();
  });
}

void CustomHost::DeliverDoubleClick(const PointerEvent& e) {
  if (!IsEffectivelyEnabled()) return;
  GetRuntime().Dispatch([&] { control_->DoubleClick(e); });
}

void CustomHost::DeliverKeyDown(int key, int modifiers) {
  if (!IsEffectivelyEnabled()) return;
  GetRuntime().Dispatch([&] { control_->KeyDown(key, modifiers); });
}

void CustomHost::DeliverKeyUp(int key, int modifiers) {
  if (!IsEffectivelyEnabled()) return;
  GetRuntime().Dispatch([&] { control_->KeyUp(key, modifiers); });
}

void CustomHost::DeliverFocus(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  GetRuntime().Dispatch([&] { control_->FocusChanged(focused); });
}

void CustomHost::CaptureLostByBackend() {
  if (!captured_) return;
  captured_ = false;
  GetRuntime().Dispatch([&] { control_->CaptureLost(); });
}

void CustomHost::ClickCentre() {
  Point centre{Width() / 2, Height() / 2};
  DeliverPointerMove(PointerEvent{centre, MouseButton::None, 0, 0});
  DeliverPointerDown(PointerEvent{centre, MouseButton::Left, static_cast<int>(MouseButton::Left), 0});
  DeliverPointerUp(PointerEvent{centre, MouseButton::Left, 0, 0});
}

}  // namespace ui
