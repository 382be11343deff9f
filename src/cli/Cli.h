// kestrix-cli: the engines from the command line, with clamscan-like exit codes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/Platform.h"

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFound = 1;
inline constexpr int kExitError = 2;

/// What a test may change in a run; the tool itself always runs without these.
struct TestHooks {
  /// The connection listing's deadline in place of its 30 s.
  std::optional<uint32_t> listingTimeoutMsForTesting;
};

/// What every command is given: the platform, the console and the global options.
struct Context {
  platform::Platform& platform;
  platform::Console& console;
  std::string databasePath;  ///< --db, or the ApplicationFolder's database
  TestHooks hooks;

  /// One line on standard output. Its control characters are escaped (Printable), so
  /// that whatever name it carries it stays one line.
  void Out(std::string_view line) const;
  /// One line of cells separated by tabs, each cell escaped on its own.
  void OutCells(const std::vector<std::string>& cells) const;
  /// One line on standard error, escaped like Out.
  void Err(std::string_view line) const;
};

/// Runs the tool with its arguments (without the program name); returns the exit code.
int RunCli(std::span<const std::string> args, platform::Platform& platform, platform::Console& console,
           const TestHooks& hooks = {});

}  // namespace cli
