// Spacing out progress that changes faster than anyone can read it.
#pragma once

#include <cstdint>

namespace base {

/// Decides when a long loop shows its progress and lets the window breathe: at most
/// once per interval (the screen's pace), at once after a change the user must not
/// wait for, and once more at the end for whatever was not shown yet. It reads no
/// clock and draws nothing: the caller gives the time of each tick and does the
/// showing, so a test drives it with a clock of its own.
class Throttle {
 public:
  /// About two frames of a 60 Hz screen: a label rewritten faster is a blur, and each
  /// rewrite costs the loop a repaint.
  static constexpr std::int64_t kScreenPaceMs = 30;

  explicit Throttle(std::int64_t intervalMs = kScreenPaceMs) : intervalMs_(intervalMs) {}

  /// Progress changed: it is shown at the next due tick, or at the end.
  void Changed() { pending_ = true; }
  /// A change that must not wait for the pace (a found threat): the next tick is due
  /// whatever the time.
  void ChangedUrgently() { pending_ = urgent_ = true; }
  /// Whether the tick at `nowMs` is due: the first tick, the first after an urgent
  /// change, or one a whole interval after the last due tick. A clock that went back
  /// makes the tick due, so that a clock set back never silences the progress. A due
  /// tick starts the next interval.
  bool Due(std::int64_t nowMs);
  /// Whether changes wait to be shown; from here they count as shown. The caller asks
  /// at every due tick and once at the end, which then shows the final state.
  bool TakeChanges();
  /// Forgets past ticks and changes: the next tick is due.
  void Reset();

 private:
  std::int64_t intervalMs_;
  std::int64_t lastDueMs_ = 0;
  bool ticked_ = false;
  bool pending_ = false;
  bool urgent_ = false;
};

}  // namespace base
