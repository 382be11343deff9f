// What a custom control asks of the window that hosts it: repaints, the mouse
// capture, a new size, a window region, a cursor.
#pragma once

#include <optional>

#include "gfx/Geometry.h"
#include "gfx/Region.h"

namespace controls {

enum class Cursor { Default, Hand };

/// Mouse buttons as bits, numbered as the runtime numbers them.
enum class MouseButton { None = 0, Left = 1, Right = 2, Middle = 4 };

/// Implemented by whoever shows the control (a window adapter, a test, a tool).
/// The control calls these from its own input and property handling; none of
/// them may call back into the control.
class Host {
 public:
  virtual ~Host() = default;
  /// Paint the control again (the host calls the control's Paint, now or soon).
  virtual void Invalidate() = 0;
  /// Take (true) or release (false) the mouse capture: while captured, pointer
  /// moves outside the control still reach it.
  virtual void SetCapture(bool capture) = 0;
  virtual bool HasCapture() const = 0;
  /// The control changed its own size (minimum size, square shapes).
  virtual void RequestSize(gfx::Size size) = 0;
  /// Input and painting are limited to `region` (control pixels); none: the
  /// whole rectangle.
  virtual void SetRegion(std::optional<gfx::Region> region) = 0;
  /// The cursor to show over the control.
  virtual void SetCursor(Cursor cursor) = 0;
};

/// A host that shows nothing: it keeps what was asked so that a control works
/// on its own (tests, pictures).
class DetachedHost final : public Host {
 public:
  void Invalidate() override { ++invalidations; }
  void SetCapture(bool capture) override { captured = capture; }
  bool HasCapture() const override { return captured; }
  void RequestSize(gfx::Size s) override { size = s; }
  void SetRegion(std::optional<gfx::Region> r) override { region = std::move(r); }
  void SetCursor(Cursor c) override { cursor = c; }

  int invalidations = 0;
  bool captured = false;
  std::optional<gfx::Size> size;
  std::optional<gfx::Region> region;
  Cursor cursor = Cursor::Default;
};

}  // namespace controls
