// The skinned button as a control of a form: hosts controls::Abutton in a
// ui::CustomHost (`ui::Hosted<AbuttonView> Command4{frame, "Command4", "Start RTP"}`).
#pragma once

#include <functional>
#include <string>

#include "controls/Abutton.h"
#include "ui/CustomControl.h"

namespace views {

/// The button keeps every look of the program's buttons: ButtonStyle 7 on the
/// rectangular shape. Clicks are the button's own: it decides in PointerReleased,
/// so the host's Clicked() adds nothing (a second Click would count each click twice).
class AbuttonView final : public ui::CustomControl, private controls::Host {
 public:
  /// `caption` may be empty: a button that shows no text.
  explicit AbuttonView(std::string caption);

  controls::Abutton& Button() { return button_; }
  const controls::Abutton& Button() const { return button_; }
  const std::string& Caption() const { return button_.Caption(); }
  void SetCaption(std::string caption) { button_.SetCaption(std::move(caption)); }

  /// Raised once per click of the user (mouse, Space or Enter), and by Click().
  std::function<void()> onClick;
  /// A click from code: what a user's click does (nothing while disabled).
  void Click() { button_.Click(); }

  // ui::CustomControl
  void Attach(ui::CustomControlSite* site) override;
  void Paint(gfx::Canvas& canvas) override { button_.Paint(canvas); }
  std::string AccessibleText() const override { return button_.Caption(); }
  void Resized(ui::Size size) override;
  void PointerMove(const ui::PointerEvent& e) override;
  void PointerDown(const ui::PointerEvent& e) override;
  void PointerUp(const ui::PointerEvent& e) override;
  void DoubleClick(const ui::PointerEvent& e) override;
  void KeyDown(int key, int modifiers) override { button_.KeyDown(key, modifiers); }
  void KeyUp(int key, int modifiers) override { button_.KeyUp(key, modifiers); }
  void FocusChanged(bool focused) override { button_.FocusChanged(focused); }
  void CaptureLost() override { button_.CaptureLost(); }
  void EnabledChanged(bool enabled) override { button_.SetEnabled(enabled); }
  bool TakesFocus() const override { return true; }

 private:
  // controls::Host
  void Invalidate() override;
  void SetCapture(bool capture) override;
  bool HasCapture() const override;
  void RequestSize(gfx::Size size) override;
  void SetRegion(std::optional<gfx::Region> region) override;
  void SetCursor(controls::Cursor cursor) override;

  controls::Abutton button_;
};

}  // namespace views
