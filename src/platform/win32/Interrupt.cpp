// Interrupt requests as a flag: a console control handler.
#include "platform/Interrupt.h"

#include <atomic>

#include <windows.h>

namespace platform {
namespace {

std::atomic<bool> requested{false};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT: requested = true; return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void CatchInterrupts() { SetConsoleCtrlHandler(OnControl, TRUE); }

bool InterruptRequested() { return requested; }

}  // namespace platform
