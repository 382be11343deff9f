// The event loop: one pluggable implementation per backend, and the DoEvents pump
// that long handlers call to let pending input, timers and painting run.
#pragma once

#include <cstdint>
#include <functional>

namespace ui {

class Timer;

/// What a backend provides to run events on the one user-interface thread.
class EventLoopImplementation {
 public:
  virtual ~EventLoopImplementation() = default;

  /// Runs everything that is pending now (input, due timers, posted actions) and
  /// returns without waiting. May be entered again from a handler it runs.
  virtual void Pump() = 0;
  /// Waits for events and runs them until Quit; returns the code given to Quit.
  virtual int Run() = 0;
  /// Makes Run return `code` once the handlers under way have returned.
  virtual void Quit(int code) = 0;
  /// Starts (or restarts, counting from now) the timer with its current interval.
  virtual void StartTimer(Timer& timer) = 0;
  virtual void StopTimer(Timer& timer) = 0;
  /// Milliseconds of the loop's clock (virtual in tests).
  virtual std::int64_t NowMs() const = 0;
  /// True when user input is waiting to be handled (the platform's input-state test).
  virtual bool InputPending() const = 0;
  /// Runs `action` later, from the loop, as an event of its own.
  virtual void Post(std::function<void()> action) = 0;
};

/// The program's event loop: counts nesting of the pump so callers can tell a
/// re-entered handler from a fresh one.
class EventLoop {
 public:
  explicit EventLoop(EventLoopImplementation& impl) : impl_(&impl) {}

  EventLoopImplementation& Implementation() const { return *impl_; }
  /// Lets pending events run, then returns (DoEvents: long loops call it after each item).
  void DoEvents();
  int Run() { return impl_->Run(); }
  void Quit(int code) { impl_->Quit(code); }
  std::int64_t NowMs() const { return impl_->NowMs(); }
  bool InputPending() const { return impl_->InputPending(); }
  void Post(std::function<void()> action) { impl_->Post(std::move(action)); }
  /// How many DoEvents calls are under way.
  int PumpDepth() const { return pumpDepth_; }

 private:
  EventLoopImplementation* impl_;
  int pumpDepth_ = 0;
};

}  // namespace ui
