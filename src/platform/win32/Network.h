// The IP Helper TCP tables and the system's netstat behind the network interface.
#pragma once

#include "platform/Network.h"

namespace platform::win32 {

class Network final : public platform::Network {
 public:
  /// `shell` runs the listing command and names the system folder it lives in.
  explicit Network(platform::Shell& shell) : shell_(shell) {}

  /// GetTcpTable: asked once for the size, then for the table (again while it grows).
  base::Expected<uint32_t> CountTcpRows() override;
  /// GetExtendedTcpTable with owners, IPv4 then IPv6.
  base::Expected<std::vector<TcpRow>> TcpTable() override;
  /// SetTcpEntry with state 12 (needs an administrator); an IPv6 row fails (75).
  base::Expected<void> DeleteTcpRow(const TcpRow& row) override;
  /// "<system folder>\NETSTAT.EXE -o" through Shell::RunCaptured.
  base::Expected<CapturedOutput> ConnectionListing(size_t keepBytes, uint32_t timeoutMs) override;

 private:
  platform::Shell& shell_;
};

}  // namespace platform::win32
