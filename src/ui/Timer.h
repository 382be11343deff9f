// A timer control: ticks every Interval milliseconds while its form is loaded and
// it is enabled. Its handler is never entered again while it runs; ticks that fall
// due meanwhile are dropped.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/Control.h"

namespace ui {

class Timer : public Control {
 public:
  /// An interval of 0 never ticks.
  Timer(Container& parent, std::string name, int intervalMs = 0, bool enabled = true, int index = -1);
  ~Timer() override;
  ControlKind Kind() const override { return ControlKind::Timer; }

  int Interval() const { return interval_; }
  /// Sets the interval; a running timer starts counting again from now.
  void SetInterval(int ms);
  /// True when the timer is counting: form loaded, enabled, interval above 0.
  bool IsRunning() const { return running_; }

  std::function<void()> onTimer;

  /// A tick: raises onTimer unless its handler is running (then the tick is dropped
  /// and counted). Loops call it when the interval has passed; tests may call it.
  void Tick();
  bool InHandler() const { return inHandler_; }
  /// Ticks dropped because the handler was running.
  std::int64_t DroppedTicks() const { return dropped_; }

  void FormLoadStateChanged() override { Sync(); }

 protected:
  void PropertyChanged(Property p) override;

 private:
  void Sync();
  int interval_;
  bool running_ = false;
  bool inHandler_ = false;
  std::int64_t dropped_ = 0;
};

}  // namespace ui
