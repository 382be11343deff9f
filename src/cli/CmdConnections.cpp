// kestrix-cli connections [--listing PROGRAM]: the machine's TCP connections as the
// firewall window captures them, one per line.
#include "cli/Commands.h"
#include "firewall/engine/ConnectionCapture.h"

namespace cli {

// Reads an optional --listing program, has the firewall engine fill a table, and prints the table
// as tab-separated cells under a header row. Usage errors return before the capture begins. The
// capture status then sets the exit code: a listing that never started prints no table at all,
// while one that timed out prints the rows gathered so far and still fails.
int RunConnections(Context& context, std::span<const std::string> args) {
  const Command& command = CommandNamed("connections");
  std::optional<firewall::ListingCommand> listing;
  const std::vector<std::string> operands = Operands(args);
  for (size_t i = 0; i < operands.size(); ++i) {
    // A trailing --listing without a value fails this test and is reported below as an unexpected
    // argument.
    if (operands[i] == "--listing" && i + 1 < operands.size()) {
      listing = firewall::ListingCommand{operands[++i], {}};
      continue;
    }
    return UsageError(context, command, "unexpected argument " + operands[i]);
  }
  firewall::ConnectionTable table;
  const firewall::CaptureStatus status =
      firewall::CaptureConnections(context.platform, table, listing, {},
                                   context.hooks.listingTimeoutMsForTesting.value_or(firewall::kCommandTimeoutMs));
  if (status == firewall::CaptureStatus::NotStarted) {
    context.Err("kestrix-cli connections: the connection listing could not be made");
    return kExitError;
  }
  context.OutCells({"protocol", "local", "remote", "state", "pid", "owner"});
  for (size_t i = 0; i < table.Count(); ++i) {
    const firewall::ConnectionRecord& r = table[i];
    context.OutCells({"TCP", r.localAddress + ":" + r.localPort, r.remoteHost + ":" + r.remotePort, r.state,
                      std::to_string(r.processId), r.ownerPath});
  }
  // Tested after the rows are out, so a partial list still reaches standard output while the exit
  // code marks it as incomplete.
  if (status == firewall::CaptureStatus::TimedOut) {
    context.Err("kestrix-cli connections: the listing command did not finish in time; the list is partial");
    return kExitError;
  }
  return kExitOk;
}

}  // namespace cli
