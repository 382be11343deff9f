// kestrix-cli testfile DIR: writes the harmless Kestrix test files.
#include "cli/Commands.h"
#include "scanner/TestFiles.h"

namespace cli {

int RunTestFile(Context& context, std::span<const std::string> args) {
  const Command& command = CommandNamed("testfile");
  if (args.size() != 1 || args[0].empty()) return UsageError(context, command, "expected DIR");
  platform::Files& files = context.platform.files();
  const std::string& folder = args[0];
  if (!files.IsDirectory(folder)) {
    if (auto created = files.CreateFolder(folder); !created) {
      context.Err(folder + ": " + created.error().text);
      return kExitError;
    }
  }
  for (const scanner::TestFile& file : scanner::KestrixTestFiles()) {
    const std::string path = platform::JoinPath(files, folder, file.fileName);
    if (auto written = files.WriteAllAtomic(path, file.content); !written) {
      context.Err(path + ": " + written.error().text);
      return kExitError;
    }
    context.Out(path);
  }
  return kExitOk;
}

}  // namespace cli
