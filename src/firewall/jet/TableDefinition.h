// A table's definition: its columns and the pages that hold its rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "firewall/jet/PageReader.h"

namespace jet {

/// Column types as the definition stores them.
namespace column_type {
inline constexpr uint8_t Bool = 0x01;
inline constexpr uint8_t Byte = 0x02;
inline constexpr uint8_t Int = 0x03;
inline constexpr uint8_t Long = 0x04;
inline constexpr uint8_t Money = 0x05;
inline constexpr uint8_t Float = 0x06;
inline constexpr uint8_t Double = 0x07;
inline constexpr uint8_t DateTime = 0x08;
inline constexpr uint8_t Binary = 0x09;
inline constexpr uint8_t Text = 0x0A;
inline constexpr uint8_t Ole = 0x0B;
inline constexpr uint8_t Memo = 0x0C;
inline constexpr uint8_t Guid = 0x0F;
inline constexpr uint8_t Numeric = 0x10;
}  // namespace column_type

struct Column {
  std::string name;
  uint8_t type = 0;
  uint16_t number = 0;       ///< its bit in a row's null mask
  uint16_t varIndex = 0;     ///< its place among the variable-length columns
  uint16_t fixedOffset = 0;  ///< where a fixed-length value starts after the column count
  uint16_t size = 0;         ///< a fixed-length value's size (0 for Bool)
  bool fixed = false;
};

struct TableDefinition {
  uint32_t page = 0;
  uint16_t variableColumns = 0;
  std::vector<Column> columns;  ///< in the order of their numbers
  /// The pages the table's usage map lists, ascending; not each holds its rows.
  std::vector<uint32_t> dataPages;
};

/// Reads the definition that starts at `page`, following its continuation pages (a
/// chain that loops or leaves the file is damage), with its columns and its usage map.
base::Expected<TableDefinition> ReadTableDefinition(PageReader& pages, uint32_t page);

/// The column of that name, ignoring ASCII letter case as the database engine does; none when missing.
const Column* FindColumn(const TableDefinition& table, std::string_view name);

/// ASCII case-insensitive equality of names and keys.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace jet
