// The connection listing in the text form of the Windows "netstat -o", and a network
// with nothing to show.
#include <cstdio>

#include "platform/Network.h"

namespace platform {
namespace {

class NoNetwork final : public Network {
 public:
  base::Expected<uint32_t> CountTcpRows() override { return Refused(); }
  base::Expected<std::vector<TcpRow>> TcpTable() override { return Refused(); }
  base::Expected<void> DeleteTcpRow(const TcpRow&) override { return Refused(); }
  base::Expected<CapturedOutput> ConnectionListing(size_t, uint32_t) override { return Refused(); }

 private:
  static base::Error Refused() { return base::Error::Runtime(base::errc::PathFileAccessError); }
};

std::string Hex16(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}

// RFC 5952: the longest run of two or more zero groups (the first of equal runs)
// becomes "::", hexadecimal in lower case without leading zeros.
std::string V6Text(const std::array<uint8_t, 16>& bytes) {
  unsigned groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = static_cast<unsigned>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
  int bestStart = -1, bestLength = 0;
  for (int i = 0; i < 8;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && groups[j] == 0) ++j;
    if (j - i > bestLength && j - i >= 2) bestStart = i, bestLength = j - i;
    i = j;
  }
  std::string text;
  for (int i = 0; i < 8; ++i) {
    if (i == bestStart) {
      text += "::";
      i += bestLength - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') text += ':';
    text += Hex16(groups[i]);
  }
  return text;
}

std::string EndPoint(const IpAddress& address, uint16_t port) {
  const std::string host = AddressText(address);
  return (address.v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace

Network& UnavailableNetwork() {
  static NoNetwork network;
  return network;
}

std::string TcpStateWord(TcpState state) {
  switch (state) {
    case TcpState::Closed: return "CLOSED";
    case TcpState::Listen: return "LISTENING";
    case TcpState::SynSent: return "SYN_SENT";
    case TcpState::SynReceived: return "SYN_RECEIVED";
    case TcpState::Established: return "ESTABLISHED";
    case TcpState::FinWait1: return "FIN_WAIT_1";
    case TcpState::FinWait2: return "FIN_WAIT_2";
    case TcpState::CloseWait: return "CLOSE_WAIT";
    case TcpState::Closing: return "CLOSING";
    case TcpState::LastAck: return "LAST_ACK";
    case TcpState::TimeWait: return "TIME_WAIT";
    case TcpState::DeleteTcb: return "DELETE_TCB";
  }
  return "UNKNOWN";
}

std::string AddressText(const IpAddress& address) {
  if (address.v6) return V6Text(address.bytes);
  const auto& b = address.bytes;
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." + std::to_string(b[3]);
}

std::string RenderConnectionListing(const std::vector<TcpRow>& rows) {
  std::string text =
      "\r\nActive Connections\r\n\r\n  Proto  Local Address          Foreign Address        State           PID\r\n";
  char line[256];
  for (const TcpRow& row : rows) {
    std::snprintf(line, sizeof line, "  %-6s %-22s %-22s %-15s %u\r\n", "TCP",
                  EndPoint(row.localAddress, row.localPort).c_str(),
                  EndPoint(row.remoteAddress, row.remotePort).c_str(), TcpStateWord(row.state).c_str(),
                  static_cast<unsigned>(row.ownerId));
    text += line;
  }
  return text;
}

CapturedOutput KeepListing(std::string listing, size_t keepBytes) {
  CapturedOutput output;
  output.cut = listing.size() > keepBytes;
  if (output.cut) listing.resize(keepBytes);
  output.bytes = std::move(listing);
  return output;
}

}  // namespace platform
