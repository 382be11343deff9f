// The TCP table from /proc/net: the Linux stand-in for the IP Helper table and netstat.
#pragma once

#include "platform/Network.h"

namespace platform::posix {

/// Rows from /proc/net/tcp and /proc/net/tcp6; a row's owner is the process holding
/// its socket (the lowest pid when several share it), found through /proc/<pid>/fd.
class Network final : public platform::Network {
 public:
  base::Expected<uint32_t> CountTcpRows() override;
  base::Expected<std::vector<TcpRow>> TcpTable() override;
  /// Linux lets no ordinary program tear down another's connection: always 75.
  base::Expected<void> DeleteTcpRow(const TcpRow& row) override;
  /// TcpTable rendered as RenderConnectionListing writes it.
  base::Expected<CapturedOutput> ConnectionListing(size_t keepBytes, uint32_t timeoutMs) override;
};

}  // namespace platform::posix
