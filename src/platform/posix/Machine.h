// Facts about the machine and the session on Linux.
#pragma once

#include "platform/Machine.h"

namespace platform::posix {

class Machine final : public platform::Machine {
 public:
  /// gethostname.
  std::string ComputerName() override;
  std::optional<std::string> EnvironmentVariable(std::string_view name) override;
  std::string MonthName(int month) override { return EnglishMonthName(month); }
  /// An exclusive flock on "<name>.<uid>.lock" in $XDG_RUNTIME_DIR (else /tmp).
  std::unique_ptr<InstanceClaim> ClaimInstance(std::string_view name) override;
};

}  // namespace platform::posix
