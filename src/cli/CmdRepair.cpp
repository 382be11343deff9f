// kestrix-cli repair registry | repair autorun [--drive ROOT]...: the registry
// panel's repair and autorun removal, with every refused step or surviving file named.
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "repair/engine/AutorunRemoval.h"
#include "repair/engine/RegistryRepair.h"

namespace cli {
namespace {

// Runs one of two repairs, chosen by the first operand: the registry steps, or the removal of
// autorun files from drive roots. Each asks the engine for a full set of results, prints them one
// by one and folds them into a single exit code. Refused steps and surviving files give
// kExitFound, while failed steps and named roots that are missing give kExitError.
int RepairRegistryCommand(Context& context) {
  platform::Platform& platform = context.platform;
  if (!platform.registry().HoldsSystemSettings()) {
    context.Err("kestrix-cli repair: registry repair is available on Windows only");
    return kExitError;
  }
  repair::RepairNames names;
  names.computerName = platform.machine().ComputerName();
  // An unset variable becomes an empty user name and does not stop the repair.
  names.userName = platform.machine().EnvironmentVariable("username").value_or("");
  const repair::RepairReport report = repair::RepairRegistry(platform, names);
  context.Out("repaired: " + std::to_string(report.Repaired()) +
              " steps, refused: " + std::to_string(report.Count(repair::StepOutcome::Refused)));
  for (size_t i = 0; i < report.outcomes.size(); ++i) {
    // Outcomes and kRepairSteps are matched by index, so they must keep the same order; the
    // printed number starts at 1.
    const std::string step = "step " + std::to_string(i + 1) + " " + repair::DescribeStep(repair::kRepairSteps[i]);
    switch (report.outcomes[i]) {
      case repair::StepOutcome::Refused: context.Out("refused: " + step); break;
      // A kept key is reported but has no effect on the exit code.
      case repair::StepOutcome::Kept: context.Out("kept: " + step + " (it has subkeys)"); break;
      case repair::StepOutcome::Failed: context.Err("failed: " + step); break;
      case repair::StepOutcome::Done:
      case repair::StepOutcome::Unchanged:
      case repair::StepOutcome::Absent: break;
    }
  }
  // Failure outranks refusal: one failed step and three refused ones give 2, not 1.
  if (report.Count(repair::StepOutcome::Failed) > 0) return kExitError;
  return report.Count(repair::StepOutcome::Refused) > 0 ? kExitFound : kExitOk;
}

int RepairAutorunCommand(Context& context, const Command& command, std::span<const std::string> args) {
  // All arguments are checked before the first removal, so a mistake in a later --drive leaves
  // every drive untouched.
  std::vector<std::string> given;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--drive") return UsageError(context, command, "unexpected argument " + args[i]);
    if (i + 1 >= args.size() || args[i + 1].empty()) return UsageError(context, command, "--drive needs a root");
    given.push_back(args[++i]);
  }
  platform::Files& files = context.platform.files();
  // Named roots replace the machine's drives; they are not added to them.
  const std::vector<std::string> roots = given.empty() ? files.DriveRoots() : given;
  int exitCode = kExitOk;
  for (const repair::AutorunResult& result : repair::RemoveAutorunFiles(files, roots)) {
    switch (result.outcome) {
      case repair::AutorunOutcome::Removed: context.Out("removed: " + result.path); break;
      case repair::AutorunOutcome::Folder: context.Out("kept: " + result.path + " (a folder, left alone)"); break;
      case repair::AutorunOutcome::Survived:
        context.Out("kept: " + result.path + " (" + result.error.text + ")");
        // Does not lower an error set by an earlier root. A missing root sets 2 whatever came
        // before, so a survivor and a missing root give 2 in either order.
        if (exitCode == kExitOk) exitCode = kExitFound;
        break;
      case repair::AutorunOutcome::Unavailable:
        // Every drive of the machine includes empty card readers: only a root the user
        // named is worth an error.
        if (!given.empty()) {
          context.Err("kestrix-cli repair: " + result.root + ": no such drive or folder");
          exitCode = kExitError;
        }
        break;
      case repair::AutorunOutcome::NotThere: break;
    }
  }
  return exitCode;
}

}  // namespace

int RunRepair(Context& context, std::span<const std::string> arguments) {
  const Command& command = CommandNamed("repair");
  const std::vector<std::string> args = Operands(arguments);
  if (args.size() == 1 && args[0] == "registry") return RepairRegistryCommand(context);
  if (!args.empty() && args[0] == "autorun") {
    // Drops the word "autorun". The span only views args, which lives until the call returns.
    return RepairAutorunCommand(context, command, std::span(args).subspan(1));
  }
  return UsageError(context, command, args.empty() ? "no target given" : "unknown target " + args[0]);
}

}  // namespace cli
