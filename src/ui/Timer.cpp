// Timer control: runs while its form is loaded and it is enabled; its handler is
// never re-entered.
#include "ui/Timer.h"

#include "ui/Form.h"
#include "ui/Runtime.h"

namespace ui {

Timer::Timer(Container& parent, std::string name, int intervalMs, bool enabled, int index)
    : Control(parent, std::move(name), index), interval_(intervalMs) {
  SetVisible(false);
  SetEnabled(enabled);
}

Timer::~Timer() {
  if (running_) GetRuntime().Loop().Implementation().StopTimer(*this);
}

void Timer::SetInterval(int ms) {
  if (ms < 0) ms = 0;
  if (interval_ == ms) return;
  interval_ = ms;
  if (running_ && interval_ > 0) GetRuntime().Loop().Implementation().StartTimer(*this);
  Notify(Property::Interval);
  Sync();
}

void Timer::PropertyChanged(Property p) {
  if (p == Property::Enabled) Sync();
}

void Timer::Sync() {
  bool should = OwnerForm().IsLoaded() && Enabled() && interval_ > 0;
  if (should == running_) return;
  running_ = should;
  auto& loop = GetRuntime().Loop().Implementation();
  if (should)
    loop.StartTimer(*this);
  else
    loop.StopTimer(*this);
}

void Timer::Tick() {
  // A tick that was already queued when the timer stopped is not delivered.
  if (!running_) return;
  if (inHandler_) {
    ++dropped_;
    return;
  }
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(inHandler_);
  Raise(onTimer);
}

}  // namespace ui
