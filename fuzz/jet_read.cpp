// Any bytes as a Jet database: the catalogue, every table's definition and every value
// of every row must be read within the bytes, end, and stay within memory.
#include <cstdint>
#include <span>

#include "firewall/jet/JetDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  jet::MemorySource source(std::span<const uint8_t>(data, size));
  auto database = jet::JetDatabase::Open(source);
  if (!database) return 0;
  const auto tables = (*database)->Tables();
  for (const jet::CatalogEntry& entry : tables) {
    auto table = (*database)->OpenTable(entry.name);
    if (!table) continue;
    (void)(*database)->ForEachRow(*table, [&](const jet::RowView& row) {
      for (size_t c = 0; c < table->columns.size(); ++c) (void)(*database)->ValueOf(table->columns[c], row.cells[c]);
      return true;
    });
  }
  return 0;
}
