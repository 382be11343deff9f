// The shell's desktop: telling every window that a system setting changed, and
// holding the desktop's drawing while settings pass through intermediate values.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

/// Held while the desktop's drawing is locked; destroying it unlocks.
class DrawingLock {
 public:
  virtual ~DrawingLock() = default;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  /// Sends the settings-change message with `action` (an SPI_ number, for example 42
  /// for the non-client metrics) to every top-level window, waiting at most
  /// `timeoutMs` for each that is slow to answer and skipping hung ones at once. Never
  /// fails; where there are no windows it does nothing.
  virtual void BroadcastSettingChange(uint32_t action, uint32_t timeoutMs) = 0;
  /// Stops the desktop window from redrawing until the lock is destroyed. Only one
  /// window of the system can be locked at a time: when another is, or there is no
  /// desktop, the lock holds nothing and the desktop redraws as usual.
  virtual std::unique_ptr<DrawingLock> LockDesktopDrawing() = 0;
};

/// A desktop without windows: broadcasts reach nobody, locks hold nothing.
Desktop& UnavailableDesktop();

}  // namespace platform
