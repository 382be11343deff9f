// kestrix-cli container encode|decode SRC DST
#include "cli/Commands.h"
#include "quarantine/engine/ClsHuffman.h"

namespace cli {

// Checks the operand count and the mode word, then encodes or decodes SRC into DST with one codec
// over the platform's files. Nothing is opened until both checks pass.
int RunContainer(Context& context, std::span<const std::string> arguments) {
  const Command& command = CommandNamed("container");
  const std::vector<std::string> args = Operands(arguments);
  if (args.size() != 3) return UsageError(context, command, "expected encode|decode SRC DST");
  const std::string& mode = args[0];
  if (mode != "encode" && mode != "decode") return UsageError(context, command, "unknown mode " + mode);

  quarantine::ClsHuffman huffman;
  platform::Files& files = context.platform.files();
  const auto result =
      mode == "encode" ? huffman.EncodeFile(files, args[1], args[2]) : huffman.DecodeFile(files, args[1], args[2]);
  // The result has two layers: an error, or a value that can still be false.
  if (!result) {
    const base::Error& error = result.error();
    context.Err(error.origin.empty() ? error.text : error.origin + ": " + error.text);
    return kExitError;
  }
  // False carries no error text, so the source is looked up again to choose between the two
  // messages.
  if (!*result) {
    context.Err(args[1] + ": " + (files.Exists(args[1]) ? "the file is empty" : "no such file"));
    return kExitError;
  }
  return kExitOk;
}

}  // namespace cli
