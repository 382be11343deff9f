// Any bytes as a captured connection listing: the parse must stay within the text,
// store at most the table's capacity, and every record it keeps must name a process.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "firewall/engine/ConnectionLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  firewall::ConnectionTable table;
  firewall::ParseConnectionLines(std::string_view(reinterpret_cast<const char*>(data), size), table);
  if (table.Count() > firewall::ConnectionTable::kCapacity) std::abort();
  for (size_t i = 0; i < table.Count(); ++i) {
    const firewall::ConnectionRecord& record = table[i];
    if (record.processId == 0 || !record.path.empty()) std::abort();
    if (record.remotePort == "http" || record.remotePort == "https") std::abort();
  }
  return 0;
}
