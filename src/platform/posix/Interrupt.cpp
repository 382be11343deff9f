// Interrupt requests as a flag: SIGINT and SIGTERM handlers.
#include "platform/Interrupt.h"

#include <csignal>

#include <signal.h>

namespace platform {
namespace {

volatile std::sig_atomic_t requested = 0;

void OnSignal(int) { requested = 1; }

}  // namespace

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART a sleep ends early, so the request is seen at once.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() { return requested != 0; }

}  // namespace platform
