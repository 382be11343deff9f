// The in-memory platform for tests and demos: a fake file system, a settable clock and
// a scriptable process table.
#pragma once

#include "platform/MemoryRegistry.h"
#include "platform/Platform.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeEventLog.h"
#include "platform/fake/FakeFiles.h"
#include "platform/fake/FakeMachine.h"
#include "platform/fake/FakeNetwork.h"
#include "platform/fake/FakeProcesses.h"
#include "platform/fake/FakeShell.h"
#include "platform/fake/FakeSystem.h"

namespace platform::fake {

/// A machine with drive C: holding the empty ApplicationFolder C:\Kestrix, and no
/// processes. A process's executable is held locked while it runs (FakeProcesses).
class FakePlatform final : public platform::Platform {
 public:
  FakePlatform();
  platform::Files& files() override { return files_; }
  platform::System& system() override { return system_; }
  platform::Processes& processes() override { return processes_; }
  platform::Shell& shell() override { return shell_; }
  platform::Machine& machine() override { return machine_; }
  platform::Registry& registry() override { return registry_; }
  platform::Desktop& desktop() override { return desktop_; }
  platform::Network& network() override { return network_; }
  platform::EventLog& eventLog() override { return eventLog_; }

  /// The same objects with their scripting functions.
  FakeFiles& fakeFiles() { return files_; }
  FakeSystem& fakeSystem() { return system_; }
  FakeProcesses& fakeProcesses() { return processes_; }
  FakeShell& fakeShell() { return shell_; }
  FakeMachine& fakeMachine() { return machine_; }
  MemoryRegistry& fakeRegistry() { return registry_; }
  FakeDesktop& fakeDesktop() { return desktop_; }
  FakeNetwork& fakeNetwork() { return network_; }
  FakeEventLog& fakeEventLog() { return eventLog_; }

 private:
  FakeFiles files_;
  FakeSystem system_;
  // After files_: it releases the images it holds in files_ when destroyed.
  FakeProcesses processes_{&files_};
  FakeShell shell_{&files_};
  FakeMachine machine_;
  MemoryRegistry registry_;
  FakeDesktop desktop_{&registry_.Journal()};
  FakeNetwork network_;
  FakeEventLog eventLog_;
};

}  // namespace platform::fake
