// kestrix-cli: the engines from the command line, with clamscan-like exit codes.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/Platform.h"

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFound = 1;
inline constexpr int kExitError = 2;

/// What every command is given: the platform, the console and the global options.
struct Context {
  platform::Platform& platform;
  platform::Console& console;
  std::string databasePath;  ///< --db, or the ApplicationFolder's database

  void Out(std::string_view line) const;  ///< one line on standard output
  void Err(std::string_view line) const;  ///< one line on standard error
};

/// Runs the tool with its arguments (without the program name); returns the exit code.
int RunCli(std::span<const std::string> args, platform::Platform& platform, platform::Console& console);

}  // namespace cli
