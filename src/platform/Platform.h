// The services of the operating system, gathered: one implementation per platform
// (win32, posix) and an in-memory fake for tests.
#pragma once

#include <memory>

#include "platform/Desktop.h"
#include "platform/EventLog.h"
#include "platform/ExecGuard.h"
#include "platform/Files.h"
#include "platform/Machine.h"
#include "platform/Network.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/System.h"

namespace platform {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Files& files() = 0;
  virtual System& system() = 0;
  virtual Processes& processes() = 0;
  /// Starting programs and documents, the system's folders; a platform without
  /// them offers UnavailableShell().
  virtual Shell& shell() { return UnavailableShell(); }
  /// The computer's name, the environment, the single-instance claim; a platform
  /// without them offers UnavailableMachine().
  virtual Machine& machine() { return UnavailableMachine(); }
  /// The registry; a platform without one offers UnavailableRegistry().
  virtual Registry& registry() { return UnavailableRegistry(); }
  /// The TCP table and the connection listing; a platform without them offers
  /// UnavailableNetwork().
  virtual Network& network() { return UnavailableNetwork(); }
  /// The settings-change broadcast and the desktop's drawing lock; a platform
  /// without windows offers UnavailableDesktop().
  virtual Desktop& desktop() { return UnavailableDesktop(); }
  /// A fresh guard over the system's permission requests to run and open files (each
  /// call opens one of its own). Fails (75) on a platform without them (Windows, the
  /// fake), (70) without the rights for them.
  virtual base::Expected<std::unique_ptr<ExecGuard>> OpenExecGuard() {
    return base::Error{base::errc::PathFileAccessError, "not available on this system", {}};
  }
  /// The system's log of security events; a platform without one offers
  /// UnavailableEventLog().
  virtual EventLog& eventLog() { return UnavailableEventLog(); }
};

/// The implementation for the platform the program was built for.
std::unique_ptr<Platform> CreateNativePlatform();

}  // namespace platform
