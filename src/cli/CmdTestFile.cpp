// kestrix-cli testfile DIR: writes the harmless Kestrix test files.
#include "cli/Commands.h"
#include "scanner/engine/TestFiles.h"

namespace cli {
namespace {

// Creates a folder and any missing folders above it.
base::Expected<void> CreateFolders(platform::Files& files, const std::string& folder) {
  auto created = files.CreateFolder(folder);
  if (created || created.error().number != base::errc::PathNotFound) return created;
  const size_t separator = files.Separator() == '\\' ? folder.find_last_of("\\/") : folder.rfind('/');
  if (separator == std::string::npos || separator == 0) return created;
  if (auto parent = CreateFolders(files, folder.substr(0, separator)); !parent) return parent;
  return files.CreateFolder(folder);
}

}  // namespace

int RunTestFile(Context& context, std::span<const std::string> arguments) {
  const Command& command = CommandNamed("testfile");
  const std::vector<std::string> args = Operands(arguments);
  if (args.size() != 1 || args[0].empty()) return UsageError(context, command, "expected DIR");
  platform::Files& files = context.platform.files();
  const std::string& folder = args[0];
  if (!files.IsDirectory(folder)) {
    if (auto created = CreateFolders(files, folder); !created) {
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
