// The Linux platform: POSIX files and the process's own facts.
#pragma once

#include "platform/MemoryRegistry.h"
#include "platform/Platform.h"
#include "platform/posix/Files.h"
#include "platform/posix/Machine.h"
#include "platform/posix/Network.h"
#include "platform/posix/Processes.h"
#include "platform/posix/Shell.h"
#include "platform/posix/System.h"
#include "platform/posix/SystemLog.h"

namespace platform::posix {

class Platform final : public platform::Platform {
 public:
  platform::Files& files() override { return files_; }
  platform::System& system() override { return system_; }
  platform::Processes& processes() override { return processes_; }
  platform::Shell& shell() override { return shell_; }
  platform::Machine& machine() override { return machine_; }
  platform::Network& network() override { return network_; }
  /// Linux has no registry: an empty store in memory that mends nothing.
  platform::Registry& registry() override { return registry_; }
  /// fanotify (see posix::ExecGuard).
  base::Expected<std::unique_ptr<platform::ExecGuard>> OpenExecGuard() override;
  platform::EventLog& eventLog() override { return eventLog_; }

 private:
  Files files_;
  Processes processes_;
  System system_;
  Shell shell_;
  Machine machine_;
  Network network_;
  SystemLog eventLog_;
  MemoryRegistry registry_{false};
};

}  // namespace platform::posix
