// A computer name, environment and month names set by the test, and claims that
// another process can be scripted to hold.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/Machine.h"

namespace platform::fake {

/// The computer is "KESTRIX-PC"; the environment holds only USERNAME=tester; month
/// names are the Chinese ones ("一月" … "十二月") until SetEnglishMonths.
/// Environment names are compared without ASCII case, as on Windows.
class FakeMachine final : public platform::Machine {
 public:
  FakeMachine();
  std::string ComputerName() override { return computerName_; }
  std::optional<std::string> EnvironmentVariable(std::string_view name) override;
  std::string MonthName(int month) override;
  /// A claim is first unless a live claim of this machine or a name scripted with
  /// HoldElsewhere holds the same name (compared exactly, as mutex names are).
  std::unique_ptr<InstanceClaim> ClaimInstance(std::string_view name) override;

  // --- Scripting ---
  void SetComputerName(std::string name) { computerName_ = std::move(name); }
  void SetVariable(std::string_view name, std::string value);
  void UnsetVariable(std::string_view name);
  void SetEnglishMonths(bool english) { englishMonths_ = english; }
  /// Another process holds (or no longer holds) `name`.
  void HoldElsewhere(const std::string& name, bool held = true);
  /// Live claims of `name` made through ClaimInstance.
  int LiveClaims(const std::string& name) const;

 private:
  class Claim;
  std::string computerName_ = "KESTRIX-PC";
  std::map<std::string, std::string> environment_;  // by lower-case name
  bool englishMonths_ = false;
  std::set<std::string> heldElsewhere_;
  std::shared_ptr<std::map<std::string, int>> live_ = std::make_shared<std::map<std::string, int>>();
};

}  // namespace platform::fake
