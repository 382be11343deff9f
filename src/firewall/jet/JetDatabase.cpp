// The catalogue and row scans.
#include "firewall/jet/JetDatabase.h"

#include "firewall/jet/JetErrors.h"

namespace jet {
namespace {

// Opens a Jet file and walks its tables. Open reads the header, then ReadCatalog fills tables_
// from the catalogue, which is itself a table at a fixed page and is scanned with the same
// ForEachRow as the others. OpenTable finds a name in that list and reads its definition, which
// the caller passes to ForEachRow. All page access goes through pages_, so the source must stay
// alive throughout.
constexpr uint32_t kCatalogPage = 2;
constexpr int64_t kTableObject = 1;

}  // namespace

base::Expected<std::unique_ptr<JetDatabase>> JetDatabase::Open(ByteSource& source) {
  auto header = ReadJetHeader(source);
  if (!header) return header.error();
  // The constructor is private, which rules out make_unique. The object reaches the caller only
  // once its catalogue has been read.
  std::unique_ptr<JetDatabase> database(new JetDatabase(source, *header));
  if (auto read = database->ReadCatalog(); !read) return read.error();
  return database;
}

base::Expected<void> JetDatabase::ReadCatalog() {
  auto catalog = ReadTableDefinition(pages_, kCatalogPage);
  if (!catalog) return catalog.error();
  const Column* id = FindColumn(*catalog, "Id");
  const Column* name = FindColumn(*catalog, "Name");
  const Column* type = FindColumn(*catalog, "Type");
  const Column* flags = FindColumn(*catalog, "Flags");
  if (id == nullptr || name == nullptr || type == nullptr || flags == nullptr)
    return Damaged("catalogue without its columns");
  // Cells stand in column order, so a column's position in the definition is also its cell's
  // index.
  const size_t idIndex = id - catalog->columns.data();
  const size_t nameIndex = name - catalog->columns.data();
  const size_t typeIndex = type - catalog->columns.data();
  const size_t flagsIndex = flags - catalog->columns.data();

  // The visitor can only answer true or false, and a scan it stops counts as a success. A decoding
  // error is therefore carried out here and returned after the scan's own error has been ruled
  // out.
  base::Expected<void> failure;
  auto scanned = ForEachRow(*catalog, [&](const RowView& row) {
    auto typeValue = ValueOf(*type, row.cells[typeIndex]);
    auto idValue = ValueOf(*id, row.cells[idIndex]);
    auto flagsValue = ValueOf(*flags, row.cells[flagsIndex]);
    auto nameValue = TextOf(*name, row.cells[nameIndex]);
    for (const base::Error* error :
         {typeValue ? nullptr : &typeValue.error(), idValue ? nullptr : &idValue.error(),
          flagsValue ? nullptr : &flagsValue.error(), nameValue ? nullptr : &nameValue.error()}) {
      if (error != nullptr) {
        failure = *error;
        return false;
      }
    }
    // Only the low seven bits tell the kind, so a stored -32767 (0x8001) still counts as 1, a
    // table.
    if (typeValue->kind != Value::Kind::Integer || (typeValue->integer & 0x7F) != kTableObject) return true;
    if (!*nameValue) return true;
    CatalogEntry entry;
    entry.name = std::move(**nameValue);
    entry.definitionPage = static_cast<uint32_t>(idValue->integer) & 0x00FFFFFF;
    // The cast keeps the bit pattern of a negative number: -2147483648 becomes 0x80000000, which
    // IsSystem tests.
    entry.flags = static_cast<uint32_t>(flagsValue->integer);
    tables_.push_back(std::move(entry));
    return true;
  });
  if (!scanned) return scanned.error();
  return failure;
}

base::Expected<TableDefinition> JetDatabase::OpenTable(std::string_view name) {
  for (const CatalogEntry& entry : tables_) {
    if (EqualsIgnoringAsciiCase(entry.name, name)) return ReadTableDefinition(pages_, entry.definitionPage);
  }
  return base::Error{error::TableNotFound, "no table " + std::string(name), "jet"};
}

base::Expected<void> JetDatabase::ForEachRow(const TableDefinition& table,
                                             const std::function<bool(const RowView&)>& visit) {
  std::vector<Cell> cells;
  for (const uint32_t number : table.dataPages) {
    auto page = pages_.Read(number);
    if (!page) return page.error();
    const std::vector<uint8_t>& bytes = **page;
    // A usage map may still list pages that have since been given to other tables.
    if (bytes[0] != page_type::Data || Le32(bytes, 4) != table.page) continue;
    auto slots = RowSlots(bytes, Header());
    if (!slots) return slots.error();
    for (const RowSlot& slot : *slots) {
      // Tested before the overflow mark, so a deleted slot's pointer is not followed.
      if (slot.deleted) continue;
      RowBytes row{*page, slot.start, slot.end};
      if (slot.overflow) {
        if (slot.end - slot.start < 4) return Damaged("overflow pointer cut short");
        auto moved = FindRow(pages_, Le32(row.Bytes(), 0));
        if (!moved) return moved.error();
        // Replaces the page reference along with the range, so the row's bytes now belong to the
        // page it moved to.
        row = std::move(*moved);
      }
      // The cells vector is reused for each row, so a visitor must copy whatever it wants to keep.
      if (auto split = SplitRow(Header(), table, row.Bytes(), cells); !split) return split.error();
      if (!visit(RowView{cells})) return {};
    }
  }
  return {};
}

}  // namespace jet
