// The connection lines of a listing in the text form of "netstat -o", parsed into
// the ConnectionTable.
#include "firewall/engine/ConnectionLines.h"

#include <cstdint>
#include <optional>
#include <string>

namespace firewall {
namespace {

// The field's address and port. The colon before the port is the first one, except
// after a bracketed IPv6 address ("[::1]:445"), whose own colons are not separators.
void SplitEndPoint(std::string_view field, std::string& address, std::string& port) {
  size_t colon = field.find(':');
  if (!field.empty() && field.front() == '[') {
    if (const size_t close = field.find("]:"); close != std::string_view::npos) colon = close + 1;
  }
  if (colon == std::string_view::npos) {
    address.clear();
    port.assign(field);
    return;
  }
  address.assign(field.substr(0, colon));
  port.assign(field.substr(colon + 1));
}

// A process id: 1 to 10 digits, nothing else, not 0, within 32 bits.
std::optional<uint32_t> ProcessIdOf(std::string_view field) {
  if (field.empty() || field.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value == 0 || value > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// The line's fields after runs of blanks became one blank: f0 is empty for a line that
// starts with a blank. At most seven are needed.
size_t SplitFields(std::string_view line, std::string_view (&fields)[7]) {
  size_t count = 0, start = 0;
  for (size_t i = 0; i <= line.size() && count < 7; ++i) {
    if (i == line.size() || line[i] == ' ') {
      fields[count++] = line.substr(start, i - start);
      while (i + 1 < line.size() && line[i + 1] == ' ') ++i;
      start = i + 1;
    }
  }
  return count;
}

}  // namespace

void ParseConnectionLines(std::string_view text, ConnectionTable& table, const std::function<void()>& yield) {
  size_t n = 0;
  size_t lineStart = 0;
  while (lineStart <= text.size() && n < ConnectionTable::kCapacity) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string_view f[7];
    const size_t count = SplitFields(line, f);
    if (yield) yield();
    if (count < 6 || f[0] == "PROTO") continue;
    const auto pid = ProcessIdOf(f[5]);
    if (!pid) continue;
    ConnectionRecord record;
    SplitEndPoint(f[2], record.localAddress, record.localPort);
    SplitEndPoint(f[3], record.remoteHost, record.remotePort);
    if (record.remotePort == "http" || record.remotePort == "https") record.remotePort = "80 (Http)";
    record.state.assign(f[4]);
    record.processId = *pid;
    table.Write(n++, std::move(record));
  }
  table.SetCount(n);
}

}  // namespace firewall
