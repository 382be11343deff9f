// A Jet database opened for reading: its catalogue, its tables and their rows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "firewall/jet/ByteSource.h"
#include "firewall/jet/CellValues.h"
#include "firewall/jet/JetHeader.h"
#include "firewall/jet/PageReader.h"
#include "firewall/jet/RowLayout.h"
#include "firewall/jet/TableDefinition.h"

namespace jet {

/// A table listed in the catalogue (MSysObjects).
struct CatalogEntry {
  std::string name;
  uint32_t definitionPage = 0;
  uint32_t flags = 0;
  /// The engine's own tables (MSys...) and hidden ones.
  bool IsSystem() const { return (flags & 0x80000002u) != 0; }
};

/// One live row during a scan: its cells in the table's column order. The cells point
/// into pages held only for the visit.
struct RowView {
  std::span<const Cell> cells;
};

/// Reads a Jet 3 or Jet 4 file through a byte source that outlives it. Every page read
/// is checked against the file's size; chains of pages that loop are cut; memory stays
/// within a small multiple of the file's size. Failures are base::Error values with the
/// numbers of JetErrors.h, or the source's own.
class JetDatabase {
 public:
  /// Checks the header and reads the catalogue.
  static base::Expected<std::unique_ptr<JetDatabase>> Open(ByteSource& source);

  const JetHeader& Header() const { return pages_.Header(); }
  /// Every table of the catalogue, the engine's own included, in catalogue order.
  const std::vector<CatalogEntry>& Tables() const { return tables_; }

  /// The table of that name (ASCII letters in any case); error::TableNotFound when none.
  base::Expected<TableDefinition> OpenTable(std::string_view name);

  /// Calls `visit` for every live row of `table` in storage order (page by page, slot
  /// by slot; a moved row where its pointer stands) until it returns false. Deleted rows
  /// are skipped. Damage ends the scan with its error.
  base::Expected<void> ForEachRow(const TableDefinition& table, const std::function<bool(const RowView&)>& visit);

  base::Expected<Value> ValueOf(const Column& column, const Cell& cell) { return DecodeCell(pages_, column, cell); }
  base::Expected<std::optional<std::string>> TextOf(const Column& column, const Cell& cell) {
    return CellText(pages_, column, cell);
  }

 private:
  JetDatabase(ByteSource& source, const JetHeader& header) : pages_(source, header) {}
  base::Expected<void> ReadCatalog();

  PageReader pages_;
  std::vector<CatalogEntry> tables_;
};

}  // namespace jet
