// The TCP tables of the IP Helper functions and the system's netstat.
#include "platform/win32/Network.h"

#include <cstring>

// winsock2.h before windows.h, which would otherwise bring the old winsock.h.
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <ws2tcpip.h>

namespace platform::win32 {
namespace {

base::Error ErrorOf(DWORD code) {
  return base::Error::Runtime(code == ERROR_ACCESS_DENIED ? base::errc::PermissionDenied
                                                          : base::errc::PathFileAccessError);
}

// Calls `get(buffer, &size)` until the buffer is large enough for the table of the moment.
template <class Get>
base::Expected<std::vector<unsigned char>> ReadTable(Get get) {
  ULONG size = 0;
  std::vector<unsigned char> buffer;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const DWORD result = get(buffer.empty() ? nullptr : buffer.data(), &size);
    if (result == NO_ERROR) return buffer;
    if (result != ERROR_INSUFFICIENT_BUFFER) return ErrorOf(result);
    // Rows may come between the two calls: a little room to spare.
    buffer.assign(size + 16 * sizeof(MIB_TCPROW), 0);
    size = static_cast<ULONG>(buffer.size());
  }
  return ErrorOf(ERROR_INSUFFICIENT_BUFFER);
}

uint16_t PortOf(DWORD networkOrder) { return ntohs(static_cast<u_short>(networkOrder)); }

IpAddress V4(DWORD networkOrder) {
  IpAddress address;
  std::memcpy(address.bytes.data(), &networkOrder, 4);
  return address;
}

IpAddress V6(const UCHAR (&bytes)[16]) {
  IpAddress address{true, {}};
  std::memcpy(address.bytes.data(), bytes, 16);
  return address;
}

}  // namespace

base::Expected<uint32_t> Network::CountTcpRows() {
  auto table = ReadTable([](unsigned char* buffer, ULONG* size) {
    return GetTcpTable(reinterpret_cast<PMIB_TCPTABLE>(buffer), size, FALSE);
  });
  if (!table) return table.error();
  // An empty table may come back without a buffer to read the count from.
  if (table->size() < sizeof(DWORD)) return 0u;
  return static_cast<uint32_t>(reinterpret_cast<const MIB_TCPTABLE*>(table->data())->dwNumEntries);
}

base::Expected<std::vector<TcpRow>> Network::TcpTable() {
  std::vector<TcpRow> rows;
  auto v4 = ReadTable([](unsigned char* buffer, ULONG* size) {
    return GetExtendedTcpTable(buffer, size, FALSE, AF_INET, TCP_TABLE_OWNER_PID_ALL, 0);
  });
  if (!v4) return v4.error();
  if (v4->size() >= sizeof(DWORD)) {
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(v4->data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
      const MIB_TCPROW_OWNER_PID& r = table->table[i];
      rows.push_back(TcpRow{static_cast<TcpState>(r.dwState), V4(r.dwLocalAddr), PortOf(r.dwLocalPort),
                            V4(r.dwRemoteAddr), PortOf(r.dwRemotePort), static_cast<uint32_t>(r.dwOwningPid)});
    }
  }
  // A machine without IPv6 has no such table; the IPv4 rows still stand.
  auto v6 = ReadTable([](unsigned char* buffer, ULONG* size) {
    return GetExtendedTcpTable(buffer, size, FALSE, AF_INET6, TCP_TABLE_OWNER_PID_ALL, 0);
  });
  if (v6 && v6->size() >= sizeof(DWORD)) {
    const auto* table = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(v6->data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
      const MIB_TCP6ROW_OWNER_PID& r = table->table[i];
      rows.push_back(TcpRow{static_cast<TcpState>(r.dwState), V6(r.ucLocalAddr), PortOf(r.dwLocalPort),
                            V6(r.ucRemoteAddr), PortOf(r.dwRemotePort), static_cast<uint32_t>(r.dwOwningPid)});
    }
  }
  return rows;
}

base::Expected<void> Network::DeleteTcpRow(const TcpRow& row) {
  if (row.localAddress.v6 || row.remoteAddress.v6) return base::Error::Runtime(base::errc::PathFileAccessError);
  MIB_TCPROW native{};
  native.dwState = MIB_TCP_STATE_DELETE_TCB;
  std::memcpy(&native.dwLocalAddr, row.localAddress.bytes.data(), 4);
  std::memcpy(&native.dwRemoteAddr, row.remoteAddress.bytes.data(), 4);
  native.dwLocalPort = htons(row.localPort);
  native.dwRemotePort = htons(row.remotePort);
  const DWORD result = SetTcpEntry(&native);
  if (result != NO_ERROR) return ErrorOf(result);
  return {};
}

base::Expected<CapturedOutput> Network::ConnectionListing(size_t keepBytes, uint32_t timeoutMs) {
  const std::string system = shell_.SystemFolder();
  if (system.empty()) return base::Error::Runtime(base::errc::PathNotFound);
  return shell_.RunCaptured(system + "\\NETSTAT.EXE", "-o", keepBytes, timeoutMs);
}

}  // namespace platform::win32
