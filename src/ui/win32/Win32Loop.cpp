// Message pumping, timers and posted actions on the Windows message queue.
#include "ui/win32/Win32Loop.h"

#include "ui/Timer.h"
#include "ui/win32/PrivateMessages.h"

namespace ui::win32 {

Loop::Loop() { Create(0, 0, L"KestrixLoop", 0, 0, 0, 0, HWND_MESSAGE, nullptr); }

Loop::~Loop() {
  for (auto& [id, timer] : timers_) KillTimer(Hwnd(), id);
}

void Loop::TranslateAndDispatch(MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  BaseWindow* window = root ? BaseWindow::FromHwnd(root) : nullptr;
  // Tab moves between controls and Enter presses the default button in our forms.
  if (window && (GetWindowLongPtrW(root, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && msg.message >= WM_KEYFIRST &&
      msg.message <= WM_KEYLAST && (window->HandleNavigationKey(msg) || IsDialogMessageW(root, &msg)))
    return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void Loop::Pump() {
  MSG msg;
  // Bounded: a message that keeps re-posting itself cannot hold the caller forever.
  for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      // Not ours to take: leave it for the outermost loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateAndDispatch(msg);
    BaseWindow::RethrowPending();
  }
}

int Loop::Run() {
  quit_ = false;
  MSG msg;
  while (!quit_) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got == -1) return -1;
    TranslateAndDispatch(msg);
    BaseWindow::RethrowPending();
  }
  return quitCode_;
}

void Loop::Quit(int code) {
  quit_ = true;
  quitCode_ = code;
  PostMessageW(Hwnd(), kQuitWakeMessage, 0, 0);
}

void Loop::StartTimer(Timer& timer) {
  UINT_PTR id;
  if (auto it = ids_.find(&timer); it != ids_.end()) {
    id = it->second;
  } else {
    id = nextId_++;
    ids_[&timer] = id;
    timers_[id] = &timer;
  }
  // SetTimer with an existing id restarts the count, as a changed interval should.
  SetTimer(Hwnd(), id, static_cast<UINT>(timer.Interval()), nullptr);
}

void Loop::StopTimer(Timer& timer) {
  auto it = ids_.find(&timer);
  if (it == ids_.end()) return;
  KillTimer(Hwnd(), it->second);
  timers_.erase(it->second);
  ids_.erase(it);
}

std::int64_t Loop::NowMs() const { return static_cast<std::int64_t>(GetTickCount64()); }

bool Loop::InputPending() const { return GetInputState() != 0; }

void Loop::Post(std::function<void()> action) {
  posted_.push_back(std::move(action));
  PostMessageW(Hwnd(), kPostedActionMessage, 0, 0);
}

LRESULT Loop::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER: {
      auto it = timers_.find(static_cast<UINT_PTR>(wParam));
      if (it != timers_.end()) it->second->Tick();
      return 0;
    }
    case kPostedActionMessage:
      if (!posted_.empty()) {
        auto action = std::move(posted_.front());
        posted_.pop_front();
        action();
      }
      return 0;
    case kQuitWakeMessage: return 0;
    default: return Default(msg, wParam, lParam);
  }
}

}  // namespace ui::win32
