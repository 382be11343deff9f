// Interrupt requests to a console program (Ctrl+C, SIGINT, SIGTERM), caught as a flag.
#pragma once

namespace platform {

/// From now on an interrupt request (Ctrl+C or Ctrl+Break, closing the console,
/// SIGINT, SIGTERM) no longer ends the program at once; it sets the flag that
/// InterruptRequested reads, so that the program can end its work in order.
void CatchInterrupts();

/// True once an interrupt request has come after CatchInterrupts.
bool InterruptRequested();

}  // namespace platform
