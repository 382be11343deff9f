// The interface between a custom-drawn control (progress bar, skinned button) and
// the window that hosts it: the control paints onto a canvas of its own size and
// handles input; the host repaints, captures the mouse, shapes and sizes it on request.
#pragma once

#include <string>

#include <optional>

#include "gfx/Geometry.h"
#include "gfx/Region.h"
#include "ui/Types.h"

namespace gfx {
class Canvas;
}

namespace ui {

enum class MouseButton { None = 0, Left = 1, Right = 2, Middle = 4 };

/// Modifier keys held, as bits.
namespace modifier {
inline constexpr int Shift = 1;
inline constexpr int Control = 2;
inline constexpr int Alt = 4;
}  // namespace modifier

struct PointerEvent {
  Point position;                          ///< in the control's own pixels
  MouseButton button = MouseButton::None;  ///< the button that went down or up
  int buttonsHeld = 0;                     ///< MouseButton bits held during the event
  int modifiers = 0;                       ///< modifier:: bits
};

/// What the control may ask of its host.
class CustomControlSite {
 public:
  /// Paint the control again soon (coalesced).
  virtual void Invalidate() = 0;
  /// Take or release the mouse capture: while captured, moves outside the control
  /// still reach it.
  virtual void SetCapture(bool capture) = 0;
  virtual bool HasCapture() const = 0;
  /// Clicks and painting are limited to `region` (control pixels); none: the whole control.
  virtual void SetRegion(std::optional<gfx::Region> region) = 0;
  /// Resize the control (its top-left corner stays).
  virtual void RequestSize(Size size) = 0;
  virtual Size ClientSize() const = 0;
  /// The cursor shown while the pointer is over the control.
  virtual void SetCursor(MousePointer pointer) = 0;
  virtual bool IsEnabled() const = 0;
  virtual bool HasFocus() const = 0;

 protected:
  ~CustomControlSite() = default;
};

/// Implemented by an adapter around a custom control.
class CustomControl {
 public:
  virtual ~CustomControl() = default;

  /// The host calls this once it is ready (and with none when it goes away).
  virtual void Attach(CustomControlSite* site) { site_ = site; }
  CustomControlSite* Site() const { return site_; }

  /// Paints the whole control; the canvas is ClientSize() large.
  virtual void Paint(gfx::Canvas& canvas) = 0;
  virtual void Resized(Size) {}
  virtual void PointerMove(const PointerEvent&) {}
  virtual void PointerDown(const PointerEvent&) {}
  virtual void PointerUp(const PointerEvent&) {}
  virtual void DoubleClick(const PointerEvent&) {}
  /// A press and release of the left button on the control (after PointerUp).
  virtual void Clicked() {}
  /// Virtual-key codes (13 Enter, 32 Space...).
  virtual void KeyDown(int key, int modifiers) { (void)key, (void)modifiers; }
  virtual void KeyUp(int key, int modifiers) { (void)key, (void)modifiers; }
  virtual void FocusChanged(bool focused) { (void)focused; }
  /// Another window took the mouse capture the control held (a message box that
  /// opened, another program): what it followed through the capture, such as the
  /// pointer being over it, is over.
  virtual void CaptureLost() {}
  virtual void EnabledChanged(bool enabled) { (void)enabled; }
  /// True when the control takes the keyboard focus (buttons); false for displays.
  virtual bool TakesFocus() const { return false; }
  /// The text the control shows (a button's caption), which the platform window
  /// carries as its own text for accessibility tools and test drivers; empty for none.
  virtual std::string AccessibleText() const { return {}; }

 private:
  CustomControlSite* site_ = nullptr;
};

}  // namespace ui
