// The two operations on the system's own TCP table: counting its rows, and tearing
// connections down (one of the table's, or every one of a program that is ended).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "firewall/engine/ConnectionTable.h"
#include "platform/Platform.h"

namespace firewall {

/// The row count of the system's TCP table, remembered between calls.
class TcpEntryCounter {
 public:
  explicit TcpEntryCounter(platform::Network& network) : network_(network) {}
  /// The number of rows now; when the table cannot be read, the count of the last
  /// successful call (0 before the first).
  uint32_t CountTcpEntries();

 private:
  platform::Network& network_;
  uint32_t last_ = 0;
};

/// Hands the connection at `position` (below the table's count) to the system to be
/// torn down. False, and nothing sent, for a position outside the table or end points
/// that are no numeric IPv4 address and port ("80 (Http)" counts as port 80); true once
/// the row is handed over, whatever the system then does with it.
bool CloseConnection(const ConnectionTable& table, platform::Network& network, size_t position);

enum class BlockResult {
  /// The process ran the executable and was ended.
  Ended,
  /// Nothing was done: pid 0, this program, no executable recorded, or the pid no
  /// longer runs that executable (it ended, or the id was reused).
  NotThatProgram,
  /// Its connections were closed where the system allowed, but it refused to end.
  NotEnded,
};

struct BlockOutcome {
  BlockResult result = BlockResult::NotThatProgram;
  /// How many of its TCP connections the system tore down.
  size_t connectionsClosed = 0;
};

/// Blocks a connection's owner: when process `processId` still runs `executable`,
/// every TCP connection it owns is torn down and the process is ended (exit code 0),
/// checked and ended through one handle.
BlockOutcome BlockConnectionOwner(platform::Platform& platform, uint32_t processId, std::string_view executable);

}  // namespace firewall
