// Typed values of a row's cells, long values (memo, OLE) read from their own pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "firewall/jet/PageReader.h"
#include "firewall/jet/RowLayout.h"
#include "firewall/jet/TableDefinition.h"

namespace jet {

struct Value {
  enum class Kind {
    Null,
    Bool,     ///< `integer` is 0 or 1
    Integer,  ///< Byte, Int, Long
    Money,    ///< `integer` in ten-thousandths
    Real,     ///< Float, Double
    Date,     ///< `real` is days since 30 December 1899
    Text,     ///< Text and Memo, UTF-8
    Bytes,    ///< Binary, OLE, GUID, Numeric and any type we do not know, as stored
  };
  Kind kind = Kind::Null;
  int64_t integer = 0;
  double real = 0;
  std::string text;
  std::vector<uint8_t> bytes;
};

/// The value of `cell` in `column`. A fixed value of the wrong size, or a long value
/// whose pages are missing, loop or overrun their stated length, is damage.
base::Expected<Value> DecodeCell(PageReader& pages, const Column& column, const Cell& cell);

/// The text of a Text or Memo cell; none for NULL. Other types are error::TypeMismatch.
base::Expected<std::optional<std::string>> CellText(PageReader& pages, const Column& column, const Cell& cell);

}  // namespace jet
