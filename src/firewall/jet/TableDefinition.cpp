// Table definition pages and usage maps.
#include "firewall/jet/TableDefinition.h"

#include <algorithm>
#include <unordered_set>

#include "firewall/jet/JetErrors.h"
#include "firewall/jet/JetText.h"

namespace jet {
namespace {

// Offsets within a definition, Jet 3 and Jet 4.
struct Layout {
  size_t variableColumns, columnCount, realIndexCount, usageMap, columnsStart;
  size_t realIndexEntry, columnEntry;
  size_t entryNumber, entryVarIndex, entryFlags, entryFixedOffset, entrySize;
  size_t nameLengthBytes;
};

constexpr Layout kJet3{23, 25, 31, 35, 43, 8, 18, 1, 3, 13, 14, 16, 1};
constexpr Layout kJet4{43, 45, 51, 55, 63, 12, 25, 5, 7, 15, 21, 23, 2};
constexpr size_t kContinuationStart = 8;

// The definition's pages joined: the first whole, each continuation from its byte 8,
// so offsets run on across page ends as the format lays them out.
base::Expected<std::vector<uint8_t>> JoinedDefinition(PageReader& pages, uint32_t first) {
  std::vector<uint8_t> joined;
  std::unordered_set<uint32_t> seen;
  uint32_t number = first;
  while (true) {
    if (!seen.insert(number).second) return Damaged("definition pages loop");
    auto page = pages.Read(number);
    if (!page) return page.error();
    const std::vector<uint8_t>& bytes = **page;
    if (bytes[0] != page_type::TableDefinition) return Damaged("not a table definition page");
    joined.insert(joined.end(), bytes.begin() + (joined.empty() ? 0 : kContinuationStart), bytes.end());
    number = Le32(bytes, 4);
    if (number == 0) break;
  }
  return joined;
}

// Pages named by a usage map: inline (type 0) a bitmap from a first page; by reference
// (type 1) a list of bitmap pages, each covering (pageSize - 4) * 8 pages.
base::Expected<std::vector<uint32_t>> MapPages(PageReader& pages, std::span<const uint8_t> map) {
  const JetHeader& header = pages.Header();
  std::vector<uint32_t> listed;
  if (map.empty()) return Damaged("empty usage map");
  bool beyondFile = false;
  auto addBits = [&](std::span<const uint8_t> bitmap, uint64_t firstPage) {
    for (size_t i = 0; i < bitmap.size(); ++i) {
      if (bitmap[i] == 0) continue;
      for (int bit = 0; bit < 8; ++bit) {
        if ((bitmap[i] & (1 << bit)) == 0) continue;
        const uint64_t number = firstPage + i * 8 + bit;
        // A page the file does not reach: it was cut short.
        if (number >= header.pageCount) {
          beyondFile = true;
          return;
        }
        listed.push_back(static_cast<uint32_t>(number));
      }
    }
  };
  if (map[0] == 0) {
    if (map.size() < 5) return Damaged("short usage map");
    addBits(map.subspan(5), Le32(map, 1));
  } else if (map[0] == 1) {
    const uint64_t perPage = uint64_t{header.pageSize - 4} * 8;
    for (size_t entry = 0; 1 + entry * 4 + 4 <= map.size(); ++entry) {
      if (entry * perPage >= header.pageCount) break;
      const uint32_t bitmapPage = Le32(map, 1 + entry * 4);
      if (bitmapPage == 0) continue;
      auto page = pages.Read(bitmapPage);
      if (!page) return page.error();
      if ((**page)[0] != page_type::UsageBitmap) return Damaged("usage map names a page that is no bitmap");
      addBits(std::span<const uint8_t>(**page).subspan(4), entry * perPage);
    }
  } else {
    return Damaged("unknown usage map type");
  }
  if (beyondFile) return Damaged("usage map lists pages beyond the file");
  std::sort(listed.begin(), listed.end());
  listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
  return listed;
}

}  // namespace

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

const Column* FindColumn(const TableDefinition& table, std::string_view name) {
  for (const Column& column : table.columns) {
    if (EqualsIgnoringAsciiCase(column.name, name)) return &column;
  }
  return nullptr;
}

base::Expected<TableDefinition> ReadTableDefinition(PageReader& pages, uint32_t page) {
  const JetHeader& header = pages.Header();
  const Layout& layout = header.version == Version::Jet3 ? kJet3 : kJet4;
  auto joined = JoinedDefinition(pages, page);
  if (!joined) return joined.error();
  const std::vector<uint8_t>& def = *joined;

  TableDefinition table;
  table.page = page;
  table.variableColumns = Le16(def, layout.variableColumns);
  const uint16_t columnCount = Le16(def, layout.columnCount);
  const uint32_t realIndexes = Le32(def, layout.realIndexCount);
  if (realIndexes > def.size() / layout.realIndexEntry) return Damaged("index count beyond the definition");
  size_t position = layout.columnsStart + size_t{realIndexes} * layout.realIndexEntry;
  if (position + size_t{columnCount} * layout.columnEntry > def.size()) return Damaged("columns beyond the definition");

  table.columns.resize(columnCount);
  for (Column& column : table.columns) {
    const std::span<const uint8_t> entry(def.data() + position, layout.columnEntry);
    column.type = entry[0];
    column.number = header.version == Version::Jet3 ? entry[layout.entryNumber] : Le16(entry, layout.entryNumber);
    column.varIndex = Le16(entry, layout.entryVarIndex);
    column.fixed = (entry[layout.entryFlags] & 0x01) != 0;
    column.fixedOffset = Le16(entry, layout.entryFixedOffset);
    column.size = column.type == column_type::Bool ? 0 : Le16(entry, layout.entrySize);
    position += layout.columnEntry;
  }
  for (Column& column : table.columns) {
    if (position + layout.nameLengthBytes > def.size()) return Damaged("column names beyond the definition");
    const size_t length = layout.nameLengthBytes == 1 ? def[position] : Le16(def, position);
    position += layout.nameLengthBytes;
    if (position + length > def.size()) return Damaged("column names beyond the definition");
    column.name = DecodeText(header, std::span<const uint8_t>(def.data() + position, length));
    position += length;
  }
  std::stable_sort(table.columns.begin(), table.columns.end(),
                   [](const Column& a, const Column& b) { return a.number < b.number; });

  auto map = FindRow(pages, Le32(def, layout.usageMap));
  if (!map) return map.error();
  auto listed = MapPages(pages, map->Bytes());
  if (!listed) return listed.error();
  table.dataPages = std::move(*listed);
  return table;
}

}  // namespace jet
