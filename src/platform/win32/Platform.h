// The Windows platform: the W functions behind the interfaces.
#pragma once

#include "platform/Platform.h"
#include "platform/win32/ApplicationEventLog.h"
#include "platform/win32/Desktop.h"
#include "platform/win32/Files.h"
#include "platform/win32/Machine.h"
#include "platform/win32/Network.h"
#include "platform/win32/Processes.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Shell.h"
#include "platform/win32/System.h"

namespace platform::win32 {

class Platform final : public platform::Platform {
 public:
  platform::Files& files() override { return files_; }
  platform::System& system() override { return system_; }
  platform::Processes& processes() override { return processes_; }
  platform::Shell& shell() override { return shell_; }
  platform::Machine& machine() override { return machine_; }
  platform::Registry& registry() override { return registry_; }
  platform::Desktop& desktop() override { return desktop_; }
  platform::Network& network() override { return network_; }
  platform::EventLog& eventLog() override { return eventLog_; }

 private:
  Files files_;
  Processes processes_;
  System system_;
  Shell shell_;
  Machine machine_;
  Registry registry_;
  Desktop desktop_;
  Network network_{shell_};
  ApplicationEventLog eventLog_;
};

}  // namespace platform::win32
