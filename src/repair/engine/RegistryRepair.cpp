// RepairRegistry: the 105 steps, then the icon refresh.
#include "repair/engine/RegistryRepair.h"

#include <algorithm>

namespace repair {
namespace {

bool Writes(const RepairStep& step) { return step.op == RepairOp::SetText || step.op == RepairOp::SetNumber; }

// A value written by an earlier step and again by a later one (steps 1 and 59, the
// Winlogon Shell) holds what the later one left: the earlier step's own write is
// judged by it. Otherwise a standard user would be told of a refusal for step 1 on a
// machine whose Shell is already as the repair leaves it.
void JudgeOverwrittenSteps(std::vector<StepOutcome>& outcomes) {
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const RepairStep& step = kRepairSteps[i];
    if (!Writes(step)) continue;
    for (size_t later = outcomes.size(); later-- > i + 1;) {
      const RepairStep& last = kRepairSteps[later];
      if (Writes(last) && last.hive == step.hive && last.path == step.path && last.value == step.value) {
        outcomes[i] = outcomes[later];
        break;
      }
    }
  }
}

}  // namespace

int RepairReport::Count(StepOutcome outcome) const {
  return static_cast<int>(std::count(outcomes.begin(), outcomes.end(), outcome));
}

StepOutcome RunRepairStep(cRegistry& registry, const RepairStep& step, const RepairNames& names) {
  switch (step.op) {
    case RepairOp::SetText: {
      std::string text(step.text);
      if (step.data == RepairData::UserName) text = names.userName;
      if (step.data == RepairData::ComputerName) text = names.computerName;
      if (step.data == RepairData::HomePage) text = HomePageAddress();
      return registry.SaveSettingString(step.hive, step.path, step.value, text);
    }
    case RepairOp::SetNumber:
      return registry.SaveSettingLong(step.hive, step.path, step.value, static_cast<int32_t>(step.number));
    case RepairOp::DeleteValue: return registry.DeleteValue(step.hive, step.path, step.value);
    case RepairOp::DeleteKey: return registry.DeleteKey(step.hive, step.path);
  }
  return StepOutcome::Failed;
}

RepairReport RepairRegistry(platform::Platform& platform, const RepairNames& names, const std::function<void()>& pump) {
  if (pump) pump();
  cRegistry registry(platform.registry());
  RepairReport report;
  report.outcomes.reserve(kRepairSteps.size());
  for (const RepairStep& step : kRepairSteps) report.outcomes.push_back(RunRepairStep(registry, step, names));
  JudgeOverwrittenSteps(report.outcomes);
  report.icons = RefreshShellIconsLocked(platform);
  if (pump) pump();
  return report;
}

std::string DescribeStep(const RepairStep& step) {
  std::string path(step.path);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  std::string text = std::string(platform::HiveAbbreviation(step.hive)) + "\\" + path;
  if (step.op == RepairOp::DeleteKey) return text;
  return text + "\\" + (step.value.empty() ? std::string("(default)") : std::string(step.value));
}

}  // namespace repair
