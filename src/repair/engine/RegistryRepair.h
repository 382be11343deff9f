// RepairRegistry: runs the 105 repair steps in order, then makes the shell rebuild its
// icons; says what each step did, so that refusals are told, never hidden.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "repair/engine/ModRegistry.h"
#include "repair/engine/RegistryAccess.h"
#include "repair/engine/RepairTable.h"

namespace repair {

/// The two texts the repair stores that are read at run time.
struct RepairNames {
  std::string userName;      ///< the "username" variable (RegisteredOwner)
  std::string computerName;  ///< the computer's name (RegisteredOrganization)
};

struct RepairReport {
  /// One outcome per step of kRepairSteps, in table order. A step whose value a later
  /// step writes again has the later step's outcome: what the repair left there.
  std::vector<StepOutcome> outcomes;
  IconRefresh icons = IconRefresh::NoKey;

  int Count(StepOutcome outcome) const;
  /// Steps that leave the registry as the repair wants it (Done, Unchanged or Absent).
  int Repaired() const { return Count(StepOutcome::Done) + Count(StepOutcome::Unchanged) + Count(StepOutcome::Absent); }
  /// Steps that did not get done: refused, or failed otherwise.
  int NotDone() const { return Count(StepOutcome::Refused) + Count(StepOutcome::Failed); }
};

/// Runs every step; a step that fails does not stop the next. `pump` lets pending
/// window events run once before the first step and once after the icon refresh.
RepairReport RepairRegistry(platform::Platform& platform, const RepairNames& names,
                            const std::function<void()>& pump = {});

/// Runs one step (the text steps take their run-time data from `names`).
StepOutcome RunRepairStep(cRegistry& registry, const RepairStep& step, const RepairNames& names);

/// "HKLM\SOFTWARE\...\Winlogon\Shell", "(default)" for the empty value name; a key
/// step names the key alone.
std::string DescribeStep(const RepairStep& step);

}  // namespace repair
