// The progress throttle's ticks.
#include "base/Throttle.h"

namespace base {

bool Throttle::Due(std::int64_t nowMs) {
  if (ticked_ && !urgent_ && nowMs >= lastDueMs_ && nowMs - lastDueMs_ < intervalMs_) return false;
  ticked_ = true;
  urgent_ = false;
  lastDueMs_ = nowMs;
  return true;
}

bool Throttle::TakeChanges() {
  const bool pending = pending_;
  pending_ = false;
  return pending;
}

void Throttle::Reset() {
  ticked_ = false;
  pending_ = false;
  urgent_ = false;
  lastDueMs_ = 0;
}

}  // namespace base
