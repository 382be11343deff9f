// The machine's TCP connections: the table with each connection's owning process,
// tearing a connection down, and the system's listing of connections as text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Error.h"
#include "platform/Shell.h"

namespace platform {

/// A connection's state, numbered as Windows numbers them (MIB_TCP_STATE).
enum class TcpState : uint32_t {
  Closed = 1,
  Listen = 2,
  SynSent = 3,
  SynReceived = 4,
  Established = 5,
  FinWait1 = 6,
  FinWait2 = 7,
  CloseWait = 8,
  Closing = 9,
  LastAck = 10,
  TimeWait = 11,
  DeleteTcb = 12,
};

/// An IPv4 address (the first four bytes) or an IPv6 address, in network byte order.
struct IpAddress {
  bool v6 = false;
  std::array<uint8_t, 16> bytes{};
  static IpAddress V4(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return IpAddress{false, {a, b, c, d}}; }
  friend bool operator==(const IpAddress&, const IpAddress&) = default;
};

/// One row of the system's TCP table.
struct TcpRow {
  TcpState state = TcpState::Closed;
  IpAddress localAddress;
  uint16_t localPort = 0;
  IpAddress remoteAddress;
  uint16_t remotePort = 0;
  /// The owning process; 0 when the system does not say (Wine, a connection in TIME_WAIT).
  uint32_t ownerId = 0;
  friend bool operator==(const TcpRow&, const TcpRow&) = default;
};

/// Failures are base::Error values: 70 when the system refuses, 75 for anything else.
class Network {
 public:
  virtual ~Network() = default;

  /// The number of rows of the system's TCP table (Windows: GetTcpTable's IPv4 table;
  /// Linux: the rows of /proc/net/tcp and tcp6). Fails when the system gives no table.
  virtual base::Expected<uint32_t> CountTcpRows() = 0;

  /// Every TCP connection, IPv4 then IPv6, with its owning process where the system
  /// tells it (Windows: the extended tables; Linux: /proc/net/tcp and tcp6, owners
  /// found through the socket links under /proc/<pid>/fd, so only the processes this
  /// program may look into). Fails when the system gives no table.
  virtual base::Expected<std::vector<TcpRow>> TcpTable() = 0;

  /// Tears the connection down (Windows: SetTcpEntry with state 12, IPv4 only).
  /// Linux offers no such call to an ordinary program: it always fails there (75).
  virtual base::Expected<void> DeleteTcpRow(const TcpRow& row) = 0;

  /// The system's listing of TCP connections with their owners, as the bytes that the
  /// Windows command "netstat -o" prints (code page 936), the first `keepBytes` of
  /// them. Windows runs that command by its full path in the system folder as
  /// Shell::RunCaptured does (no window, at most `timeoutMs`); Linux renders TcpTable
  /// in the same form. Fails when the command cannot be started or there is no table.
  virtual base::Expected<CapturedOutput> ConnectionListing(size_t keepBytes, uint32_t timeoutMs) = 0;
};

/// A network that has no connections to show: what a platform without one offers.
Network& UnavailableNetwork();

/// The connection listing of `rows` in the form "netstat -o" prints: a blank line,
/// "Active Connections", a blank line, the column headings, then one line per row
/// ("  TCP    127.0.0.1:5354         0.0.0.0:0              LISTENING       4400"),
/// each ended by CR LF. IPv6 addresses are written in brackets ("[::1]:445").
std::string RenderConnectionListing(const std::vector<TcpRow>& rows);

/// The first `keepBytes` bytes of a listing made in memory, as a captured run gives them.
CapturedOutput KeepListing(std::string listing, size_t keepBytes);

/// The word the listing uses for a state ("ESTABLISHED", "LISTENING", "TIME_WAIT").
std::string TcpStateWord(TcpState state);

/// The address as the listing writes it: dotted IPv4, or IPv6 in its shortest form
/// without brackets.
std::string AddressText(const IpAddress& address);

}  // namespace platform
