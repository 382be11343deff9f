// Facts about the machine and the session through the W functions.
#pragma once

#include "platform/Machine.h"

namespace platform::win32 {

class Machine final : public platform::Machine {
 public:
  /// GetComputerNameW.
  std::string ComputerName() override;
  /// GetEnvironmentVariableW.
  std::optional<std::string> EnvironmentVariable(std::string_view name) override;
  /// GetLocaleInfoEx with the user's locale.
  std::string MonthName(int month) override;
  /// A mutex named "Local\" + name: one per session.
  std::unique_ptr<InstanceClaim> ClaimInstance(std::string_view name) override;
};

}  // namespace platform::win32
