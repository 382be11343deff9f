// The event loop on the Windows message queue: timers by SetTimer on a
// message-only window, posted actions by a private message, DoEvents by
// PeekMessage. Everything runs on the thread that made the loop.
#pragma once

#include <deque>
#include <functional>
#include <map>

#include "ui/EventLoop.h"
#include "ui/win32/BaseWindow.h"

namespace ui::win32 {

class Loop final : public EventLoopImplementation, private BaseWindow {
 public:
  Loop();
  ~Loop() override;

  void Pump() override;
  int Run() override;
  void Quit(int code) override;
  void StartTimer(Timer& timer) override;
  void StopTimer(Timer& timer) override;
  std::int64_t NowMs() const override;
  bool InputPending() const override;
  void Post(std::function<void()> action) override;

  /// Keyboard navigation (Tab, Enter, Escape) for the program's top-level windows.
  static void TranslateAndDispatch(MSG& msg);

 private:
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  std::map<UINT_PTR, Timer*> timers_;
  std::map<Timer*, UINT_PTR> ids_;
  UINT_PTR nextId_ = 1;
  std::deque<std::function<void()>> posted_;
  bool quit_ = false;
  int quitCode_ = 0;
};

}  // namespace ui::win32
