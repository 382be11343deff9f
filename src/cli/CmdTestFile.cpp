// kestrix-cli testfile DIR: writes the harmless Kestrix test files.
#include "cli/Commands.h"
#include "scanner/engine/TestFiles.h"

namespace cli {
namespace {

// Creates a folder and any missing folders above it.
base::Expected<void> CreateFolders(platform::Files& files, const std::string& folder) {
  auto created = files.CreateFolder(folder);
  // Only a missing parent is worth another try; any other error goes back to the caller unchanged.
  if (created || created.error().number != base::errc::PathNotFound) return created;
  const std::string_view parent = platform::FolderOf(files, folder);
  // Ends the recursion: with no folder left above, the first error stands.
  if (parent.empty()) return created;
  if (auto made = CreateFolders(files, std::string(parent)); !made) return made;
  // The second try, now that the parent exists. For a/b/c with only a present, c fails, b is made
  // by the inner call, and then c succeeds.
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
    // The first failure ends the run. Files written before it stay, and their paths have already
    // been printed.
    if (auto written = files.WriteAllAtomic(path, file.content); !written) {
      context.Err(path + ": " + written.error().text);
      return kExitError;
    }
    context.Out(path);
  }
  return kExitOk;
}

}  // namespace cli
