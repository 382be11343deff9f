// kestrix-cli fingerprint FILE...
#include "cli/Commands.h"
#include "signatures/engine/Fingerprint.h"

namespace cli {

// Prints one line per operand, in the order given: the fingerprint, a space and the path as typed.
// With no operand it returns the usage error.
int RunFingerprint(Context& context, std::span<const std::string> args) {
  const std::vector<std::string> files = Operands(args);
  if (files.empty()) return UsageError(context, CommandNamed("fingerprint"), "no FILE given");
  for (const std::string& path : files) {
    context.Out(signatures::GetFileFingerprint(context.platform.files(), path) + " " + path);
  }
  return kExitOk;
}

}  // namespace cli
