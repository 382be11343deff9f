// kestrix-cli kill PID [--path P]
#include <optional>

#include "cli/Commands.h"
#include "processes/engine/ProcessControl.h"

namespace cli {
namespace {

// Ends one process by id and turns the engine's outcome into a message and an exit code. The PID
// is parsed strictly before anything is done, and it may stand before or after --path. Only an
// outcome of Ended gives exit code 0.
std::optional<uint32_t> ParsePid(std::string_view text) {
  // At most ten digits, so stoull cannot overflow; the signs and leading spaces that stoull would
  // accept are refused here.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const unsigned long long value = std::stoull(std::string(text));
  // Ten digits can still exceed 32 bits: 4294967295 passes, 4294967296 does not.
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace

int RunKill(Context& context, std::span<const std::string> args) {
  const Command& command = CommandNamed("kill");
  std::optional<std::string> path;
  std::optional<uint32_t> pid;
  const std::vector<std::string> operands = Operands(args);
  for (size_t i = 0; i < operands.size(); ++i) {
    if (operands[i] == "--path") {
      if (i + 1 >= operands.size()) return UsageError(context, command, "--path needs a value");
      // Steps over the value so that it is not taken for the PID; if --path is repeated, the last
      // one wins.
      path = operands[++i];
    } else if (!pid) {
      pid = ParsePid(operands[i]);
      if (!pid) return UsageError(context, command, "PID must be a process id: " + operands[i]);
    } else {
      return UsageError(context, command, "unexpected argument " + operands[i]);
    }
  }
  if (!pid) return UsageError(context, command, "no PID given");

  const std::string prefix = "kestrix-cli kill: " + std::to_string(*pid) + ": ";
  const auto outcome = processes::ProcessControl(context.platform)
                           .EndRunning(*pid, path ? std::optional<std::string_view>(*path) : std::nullopt);
  switch (outcome) {
    case processes::EndOutcome::Ended: context.Out("ended: " + std::to_string(*pid)); return kExitOk;
    case processes::EndOutcome::Untouchable:
      context.Err(prefix + "not ended: the idle process and Kestrix itself are never ended");
      break;
    case processes::EndOutcome::Gone: context.Err(prefix + "not ended: no such process"); break;
    // Reads *path, so the engine may return this outcome only when a path was given.
    case processes::EndOutcome::OtherProgram: context.Err(prefix + "not ended: it does not run " + *path); break;
    case processes::EndOutcome::Refused: context.Err(prefix + "not ended: the system refused"); break;
    case processes::EndOutcome::NotEnded: context.Err(prefix + "not ended: it still runs after being ended"); break;
  }
  return kExitError;
}

}  // namespace cli
