// RepairRegistry: the 105 steps, then the icon refresh.
#include "repair/engine/RegistryRepair.h"

#include <algorithm>

namespace repair {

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
