// Counting the system's TCP rows and tearing connections down.
#include "firewall/engine/TcpEntries.h"

#include <optional>

#include "processes/engine/ProcessControl.h"

namespace firewall {
namespace {

// "a.b.c.d" with each part 0–255 in decimal; nothing else (host names cannot be closed).
std::optional<platform::IpAddress> DottedAddress(std::string_view text) {
  platform::IpAddress address;
  size_t part = 0;
  unsigned value = 0, digits = 0;
  // Runs one step past the last character, so the end of the text closes the fourth part just as a
  // dot closes the others.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      // No digits means an empty part, as in "1..2.3". The bound on part also keeps a fifth part
      // from being written past the four address bytes.
      if (digits == 0 || part > 3) return std::nullopt;
      address.bytes[part++] = static_cast<uint8_t>(value);
      value = digits = 0;
    } else if (text[i] >= '0' && text[i] <= '9' && digits < 3) {
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
      ++digits;
      if (value > 255) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Rejects short forms such as "10.0.1", which has three parts.
  if (part != 4) return std::nullopt;
  return address;
}

std::optional<uint16_t> PortNumber(std::string_view text) {
  // This is the text ParseConnectionLines stores for a named web port, so it has to be known here
  // as well.
  if (text == "80 (Http)") return 80;
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // Five digits reach at most 99999, so the sum cannot overflow, but 65536 and above still have to
  // be refused.
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

}  // namespace

uint32_t TcpEntryCounter::CountTcpEntries() {
  // A failed read leaves last_ untouched, so the caller sees no change instead of a drop to 0.
  if (auto count = network_.CountTcpRows()) last_ = *count;
  return last_;
}

bool CloseConnection(const ConnectionTable& table, platform::Network& network, size_t position) {
  if (position >= table.Count()) return false;
  const ConnectionRecord& record = table[position];
  const auto local = DottedAddress(record.localAddress);
  const auto remote = DottedAddress(record.remoteHost);
  const auto localPort = PortNumber(record.localPort);
  const auto remotePort = PortNumber(record.remotePort);
  // All four parts must parse before a row is built; a host name or a service name at either end
  // stops it here.
  if (!local || !remote || !localPort || !remotePort) return false;
  platform::TcpRow row{platform::TcpState::DeleteTcb, *local, *localPort, *remote, *remotePort, record.processId};
  // The system's answer is not the caller's concern: the row was handed over.
  (void)network.DeleteTcpRow(row);
  return true;
}

BlockOutcome BlockConnectionOwner(platform::Platform& platform, uint32_t processId, std::string_view executable) {
  BlockOutcome outcome;
  processes::ProcessControl control(platform);
  // The process is opened and matched against the executable before anything is closed, so a
  // reused id leaves the outcome at NotThatProgram.
  const processes::OpenedProcess process = control.OpenRunning(processId, executable);
  if (!process) return outcome;
  // An unreadable table skips only the closing of connections; the process is still ended below.
  if (auto rows = platform.network().TcpTable()) {
    for (const platform::TcpRow& row : *rows) {
      // Only rows the system agreed to delete are counted. This runs before the process ends,
      // while the rows still carry its id.
      if (row.ownerId == processId && platform.network().DeleteTcpRow(row)) ++outcome.connectionsClosed;
    }
  }
  outcome.result = processes::IsGone(control.End(*process.handle)) ? BlockResult::Ended : BlockResult::NotEnded;
  return outcome;
}

}  // namespace firewall
