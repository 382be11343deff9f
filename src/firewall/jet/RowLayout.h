// A stored row split into the values of its columns.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/Error.h"
#include "firewall/jet/JetHeader.h"
#include "firewall/jet/TableDefinition.h"

namespace jet {

/// One column's part of a row. A Bool column has no bytes: its value is `present`.
struct Cell {
  bool present = false;  ///< false for NULL
  std::span<const uint8_t> bytes;
};

/// Splits `row` into one cell per column of `table` (in its column order) into `cells`.
/// A row stored before a column was added has no value for it: NULL. Offsets that
/// point outside the row are damage.
base::Expected<void> SplitRow(const JetHeader& header, const TableDefinition& table, std::span<const uint8_t> row,
                              std::vector<Cell>& cells);

}  // namespace jet
