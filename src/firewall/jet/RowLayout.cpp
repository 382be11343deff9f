// Row layout: column count first, fixed values, variable values, then from the end the
// null mask, the variable column count and the variable columns' offsets.
#include "firewall/jet/RowLayout.h"

#include "firewall/jet/JetErrors.h"

namespace jet {
namespace {

// Jet 3 keeps one-byte offsets; for rows longer than 256 bytes a jump table before
// them counts how many times 256 is added, listing the first column past each step.
// Returns the size of the row's trailer (mask, counts, jump table, offsets).
base::Expected<size_t> Jet3Offsets(std::span<const uint8_t> row, size_t maskSize, size_t varCount,
                                   std::vector<size_t>& offsets) {
  const size_t last = row.size() - 1;
  const size_t allJumps = (row.size() - 1) / 256;
  size_t jumps = allJumps;
  const size_t trailer = maskSize + 1 + allJumps + varCount + 1;
  if (row.size() < trailer + 1) return Damaged("row too short for its offsets");
  const size_t columnPointer = last - maskSize - jumps - 1;
  // The last jump entry is only a filler when the offsets themselves do not reach it.
  if ((columnPointer - varCount) / 256 < jumps) --jumps;
  size_t used = 0;
  for (size_t i = 0; i <= varCount; ++i) {
    while (used < jumps && i == row[last - maskSize - used - 1]) ++used;
    offsets[i] = row[columnPointer - i] + used * 256;
  }
  return trailer;
}

base::Expected<size_t> Jet4Offsets(std::span<const uint8_t> row, size_t maskSize, size_t varCount,
                                   std::vector<size_t>& offsets) {
  const size_t trailer = maskSize + 2 + (varCount + 1) * 2;
  if (row.size() < trailer + 2) return Damaged("row too short for its offsets");
  const size_t last = row.size() - 1;
  for (size_t i = 0; i <= varCount; ++i) offsets[i] = Le16(row, last - maskSize - 3 - i * 2);
  return trailer;
}

}  // namespace

base::Expected<void> SplitRow(const JetHeader& header, const TableDefinition& table, std::span<const uint8_t> row,
                              std::vector<Cell>& cells) {
  const bool jet3 = header.version == Version::Jet3;
  const size_t countSize = jet3 ? 1 : 2;
  if (row.size() < countSize + 1) return Damaged("row too short");
  const size_t rowColumns = jet3 ? row[0] : Le16(row, 0);
  const size_t maskSize = (rowColumns + 7) / 8;
  if (row.size() < countSize + maskSize) return Damaged("row too short for its null mask");
  const std::span<const uint8_t> mask = row.subspan(row.size() - maskSize);
  const size_t last = row.size() - 1;

  size_t varCount = 0;
  // Offsets from the row's start; entry varCount is where the variable data ends. Kept
  // between rows: a scan splits tens of thousands of them.
  thread_local std::vector<size_t> offsets;
  size_t trailer = maskSize;
  if (table.variableColumns > 0) {
    if (jet3) {
      if (row.size() < countSize + maskSize + 1) return Damaged("row too short");
      varCount = row[last - maskSize];
    } else {
      if (row.size() < countSize + maskSize + 2) return Damaged("row too short");
      varCount = Le16(row, last - maskSize - 1);
    }
    offsets.assign(varCount + 1, 0);
    auto read = jet3 ? Jet3Offsets(row, maskSize, varCount, offsets) : Jet4Offsets(row, maskSize, varCount, offsets);
    if (!read) return read.error();
    trailer = *read;
    for (size_t i = 0; i < varCount; ++i) {
      if (offsets[i] > offsets[i + 1]) return Damaged("variable offsets out of order");
    }
    if (offsets[varCount] > row.size() - trailer) return Damaged("variable data beyond the row");
  }
  const size_t fixedCount = rowColumns >= varCount ? rowColumns - varCount : 0;

  cells.assign(table.columns.size(), Cell{});
  size_t fixedFound = 0;
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const Column& column = table.columns[i];
    Cell& cell = cells[i];
    const size_t byte = column.number / 8;
    cell.present = byte < mask.size() && (mask[byte] & (1 << (column.number % 8))) != 0;
    if (column.type == column_type::Bool) {
      if (column.fixed) ++fixedFound;
      continue;
    }
    if (column.fixed && fixedFound < fixedCount) {
      ++fixedFound;
      const size_t start = countSize + column.fixedOffset;
      if (start + column.size > row.size()) return Damaged("fixed value beyond the row");
      cell.bytes = row.subspan(start, column.size);
    } else if (!column.fixed && column.varIndex < varCount) {
      const size_t start = offsets[column.varIndex];
      const size_t end = offsets[column.varIndex + 1];
      if (start < countSize || end > row.size() - trailer) {
        return Damaged("variable value beyond the row");
      }
      cell.bytes = row.subspan(start, end - start);
    } else {
      cell.present = false;
    }
  }
  return {};
}

}  // namespace jet
