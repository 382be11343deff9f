// The shell, machine and event log of a platform that offers none, and the English
// month names.
#include "platform/EventLog.h"
#include "platform/Machine.h"
#include "platform/Shell.h"

#include <array>

namespace platform {
namespace {

base::Error Refused() { return base::Error::Runtime(base::errc::PathFileAccessError); }

class NoShell final : public Shell {
 public:
  base::Expected<void> StartProgram(std::string_view, std::string_view) override { return Refused(); }
  base::Expected<void> OpenWithShell(std::string_view, std::string_view) override { return Refused(); }
  base::Expected<CapturedOutput> RunCaptured(std::string_view, std::string_view, size_t, uint32_t) override {
    return Refused();
  }
  std::string SystemFolder() override { return {}; }
  std::string WindowsFolder() override { return {}; }
  void Beep(uint32_t, uint32_t) override {}
};

class FirstClaim final : public InstanceClaim {
 public:
  bool AnotherWasFirst() const override { return false; }
};

class NoMachine final : public Machine {
 public:
  std::string ComputerName() override { return {}; }
  std::optional<std::string> EnvironmentVariable(std::string_view) override { return std::nullopt; }
  std::string MonthName(int month) override { return EnglishMonthName(month); }
  std::unique_ptr<InstanceClaim> ClaimInstance(std::string_view) override { return std::make_unique<FirstClaim>(); }
};

class NoEventLog final : public EventLog {
 public:
  bool Write(const LogEntry&) override { return false; }
};

}  // namespace

EventLog& UnavailableEventLog() {
  static NoEventLog log;
  return log;
}

Shell& UnavailableShell() {
  static NoShell shell;
  return shell;
}

Machine& UnavailableMachine() {
  static NoMachine machine;
  return machine;
}

std::string EnglishMonthName(int month) {
  static constexpr std::array<const char*, 12> kNames = {"January",   "February", "March",    "April",
                                                         "May",       "June",     "July",     "August",
                                                         "September", "October",  "November", "December"};
  if (month < 1 || month > 12) return {};
  return kNames[static_cast<size_t>(month - 1)];
}

}  // namespace platform
