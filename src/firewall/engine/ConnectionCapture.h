// The capture of the machine's connections: the system's listing command run with its
// output into a pipe, its lines parsed into the ConnectionTable, owners resolved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "firewall/engine/ConnectionLines.h"
#include "firewall/engine/ConnectionTable.h"
#include "platform/Platform.h"

namespace firewall {

/// Bytes of the command's output that are kept; the rest is read and dropped.
inline constexpr size_t kCaptureBytes = 10240;
/// How long the command may run before it is ended.
inline constexpr uint32_t kCommandTimeoutMs = 30000;

/// A program to run for the listing in place of the system's own (tests run one that
/// prints a prepared listing): a full path and its arguments.
struct ListingCommand {
  std::string program;
  std::string arguments;
};

enum class CaptureStatus {
  /// The command ran and ended by itself.
  Complete,
  /// The command could not be started (or the system has no table): no text.
  NotStarted,
  /// The command was still running at the deadline and was ended; its text is partial.
  TimedOut,
};

struct CommandText {
  /// UTF-8, converted from code page 936; only whole lines when the output was cut.
  std::string text;
  CaptureStatus status = CaptureStatus::Complete;
  /// More was printed than kCaptureBytes.
  bool cut = false;
};

/// Runs the listing command (`command`, or the system's "netstat -o" by its full path
/// when none is given) with no window and gives what it printed: at most
/// kCaptureBytes, and when the output was cut or the command timed out, without the
/// last line, which may be partial. An empty text when it cannot be started. The
/// command, with every process it started, has `timeoutMs` to end and close its
/// output; then they are ended and the text is TimedOut.
CommandText RunConsoleCommand(platform::Platform& platform, const std::optional<ListingCommand>& command,
                              uint32_t timeoutMs = kCommandTimeoutMs);

/// Gives each record below the count the main executable of the process it names
/// (ownerPath always; path unless the record is "LISTENING"). `yield` runs while the
/// processes are listed.
void ResolveConnectionOwners(ConnectionTable& table, platform::Processes& processes,
                             const std::function<void()>& yield = {});

/// RunConsoleCommand, ParseConnectionLines, ResolveConnectionOwners: the table holds
/// this run's connections afterwards (none when the command did not start; those of
/// its whole lines when it TimedOut).
CaptureStatus CaptureConnections(platform::Platform& platform, ConnectionTable& table,
                                 const std::optional<ListingCommand>& command, const std::function<void()>& yield = {},
                                 uint32_t timeoutMs = kCommandTimeoutMs);

}  // namespace firewall
