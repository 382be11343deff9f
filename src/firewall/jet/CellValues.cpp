// Cell decoding.
#include "firewall/jet/CellValues.h"

#include <cstring>
#include <unordered_set>

#include "firewall/jet/JetErrors.h"
#include "firewall/jet/JetText.h"

namespace jet {
namespace {

// Turns the raw bytes of a row's cell into a typed value. DecodeCell chooses by column type:
// numbers and dates have their size checked by NeedSize before their bytes are assembled, texts go
// through DecodeText, and memo and OLE fields first have their content gathered by LongValue,
// which may follow references into other rows. CellText is the narrower entry for text columns and
// hands memos on to DecodeCell. A wrong size or a broken long value comes back as an error instead
// of a partial value.
constexpr size_t kLongValueHeader = 12;
constexpr uint32_t kInlineFlag = 0x80000000;
constexpr uint32_t kSinglePageFlag = 0x40000000;
constexpr uint32_t kLengthMask = 0x3FFFFFFF;

// Reads a little-endian two's complement number of 1 to 8 bytes; callers check the size first,
// since an empty span would make the shifts below invalid.
int64_t SignedOf(std::span<const uint8_t> bytes) {
  uint64_t value = 0;
  for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
  const unsigned bits = static_cast<unsigned>(bytes.size() * 8);
  // Copies the sign bit upwards: FE FF gives 0xFFFE, bit 15 is set, and filling bits 16 to 63
  // makes it -2. Eight bytes need no filling, and a shift by 64 would be undefined.
  if (bits < 64 && (value >> (bits - 1)) != 0) value |= ~uint64_t{0} << bits;
  return static_cast<int64_t>(value);
}

// Needs 8 bytes and does not check for them. The bits are copied rather than cast, so
// 0x3FF0000000000000 becomes 1.0.
double DoubleOf(std::span<const uint8_t> bytes) {
  uint64_t raw = 0;
  for (size_t i = 8; i-- > 0;) raw = raw << 8 | bytes[i];
  double value;
  std::memcpy(&value, &raw, sizeof value);
  return value;
}

float FloatOf(std::span<const uint8_t> bytes) {
  const uint32_t raw = Le32(bytes, 0);
  float value;
  std::memcpy(&value, &raw, sizeof value);
  return value;
}

// A memo or OLE value: inline after its header, in one row elsewhere, or in a chain of
// rows each starting with the reference of the next. The stated length bounds what is
// gathered, and the file's size bounds that.
base::Expected<std::vector<uint8_t>> LongValue(PageReader& pages, std::span<const uint8_t> field) {
  // Covers both header words read below and keeps the subtraction in the inline case from
  // wrapping.
  if (field.size() < kLongValueHeader) return Damaged("long value header cut short");
  const uint32_t head = Le32(field, 0);
  const uint32_t length = head & kLengthMask;
  if (head & kInlineFlag) {
    if (length > field.size() - kLongValueHeader) return Damaged("inline long value cut short");
    return std::vector<uint8_t>(field.begin() + kLongValueHeader, field.begin() + kLongValueHeader + length);
  }
  uint32_t reference = Le32(field, 4);
  if (head & kSinglePageFlag) {
    auto row = FindRow(pages, reference);
    if (!row) return row.error();
    const auto bytes = row->Bytes();
    // A row longer than the stated length is accepted and its surplus ignored; a shorter one is
    // damage.
    if (length > bytes.size()) return Damaged("long value row cut short");
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + length);
  }
  // Both flag bits are known to be clear here, so this rejects the remaining bits of the top byte.
  // A chained value's length therefore fits in 24 bits.
  if ((head & 0xFF000000) != 0) return Damaged("unknown long value kind");
  const JetHeader& header = pages.Header();
  if (length > header.pageCount * header.pageSize) return Damaged("long value larger than the file");
  std::vector<uint8_t> gathered;
  std::unordered_set<uint32_t> seen;
  while (gathered.size() < length) {
    // Rows holding nothing but their 4-byte link add no data, so a ring of them would keep this
    // loop running for ever without the check.
    if (!seen.insert(reference).second) return Damaged("long value pages loop");
    auto row = FindRow(pages, reference);
    if (!row) return row.error();
    const auto bytes = row->Bytes();
    if (bytes.size() < 4) return Damaged("long value row cut short");
    // The link is not part of the value. With 5000 bytes stated and rows of 2004 bytes, the takes
    // are 2000, 2000 and 1000.
    const size_t take = std::min<size_t>(bytes.size() - 4, length - gathered.size());
    gathered.insert(gathered.end(), bytes.begin() + 4, bytes.begin() + 4 + take);
    reference = Le32(bytes, 0);
    // Zero ends the chain, and the check after the loop decides whether enough was gathered. Once
    // the length is reached, the last row's link is not followed, whatever it holds.
    if (reference == 0) break;
  }
  if (gathered.size() < length) return Damaged("long value shorter than stated");
  return gathered;
}

// Must run before SignedOf, DoubleOf and FloatOf, which trust the length they are given.
base::Expected<void> NeedSize(const Cell& cell, size_t size) {
  if (cell.bytes.size() != size) return Damaged("fixed value of the wrong size");
  return {};
}

}  // namespace

base::Expected<Value> DecodeCell(PageReader& pages, const Column& column, const Cell& cell) {
  Value value;
  // A Bool has no bytes of its own: the cell's presence mark is the value. It has to be handled
  // before the NULL test, which would otherwise turn every false into NULL.
  if (column.type == column_type::Bool) {
    value.kind = Value::Kind::Bool;
    value.integer = cell.present ? 1 : 0;
    return value;
  }
  if (!cell.present) return value;
  const auto bytes = cell.bytes;
  switch (column.type) {
    case column_type::Byte:
    case column_type::Int:
    case column_type::Long: {
      const size_t size = column.type == column_type::Byte ? 1 : column.type == column_type::Int ? 2 : 4;
      if (auto ok = NeedSize(cell, size); !ok) return ok.error();
      value.kind = Value::Kind::Integer;
      // Byte is the one unsigned number type.
      value.integer = column.type == column_type::Byte ? bytes[0] : SignedOf(bytes);
      return value;
    }
    case column_type::Money:
      if (auto ok = NeedSize(cell, 8); !ok) return ok.error();
      value.kind = Value::Kind::Money;
      // Kept as a whole number so that no decimals are lost: 15000 stands for 1.5.
      value.integer = SignedOf(bytes);
      return value;
    case column_type::Float:
      if (auto ok = NeedSize(cell, 4); !ok) return ok.error();
      value.kind = Value::Kind::Real;
      value.real = FloatOf(bytes);
      return value;
    case column_type::Double:
    case column_type::DateTime:
      if (auto ok = NeedSize(cell, 8); !ok) return ok.error();
      value.kind = column.type == column_type::Double ? Value::Kind::Real : Value::Kind::Date;
      value.real = DoubleOf(bytes);
      return value;
    case column_type::Text:
      value.kind = Value::Kind::Text;
      value.text = DecodeText(pages.Header(), bytes);
      return value;
    case column_type::Memo: {
      auto stored = LongValue(pages, bytes);
      if (!stored) return stored.error();
      value.kind = Value::Kind::Text;
      value.text = DecodeText(pages.Header(), *stored);
      return value;
    }
    case column_type::Ole: {
      auto stored = LongValue(pages, bytes);
      if (!stored) return stored.error();
      value.kind = Value::Kind::Bytes;
      value.bytes = std::move(*stored);
      return value;
    }
    // Unhandled types are passed on as raw bytes instead of failing, so one such column does not
    // make its row unreadable.
    default:
      value.kind = Value::Kind::Bytes;
      value.bytes.assign(bytes.begin(), bytes.end());
      return value;
  }
}

base::Expected<std::optional<std::string>> CellText(PageReader& pages, const Column& column, const Cell& cell) {
  // The type is tested before presence, so a NULL in a number column is still a type mismatch and
  // not an absent text.
  if (column.type != column_type::Text && column.type != column_type::Memo) {
    return base::Error{error::TypeMismatch, "not a text column", "jet"};
  }
  if (!cell.present) return std::optional<std::string>();
  if (column.type == column_type::Text) return std::optional<std::string>(DecodeText(pages.Header(), cell.bytes));
  auto value = DecodeCell(pages, column, cell);
  if (!value) return value.error();
  return std::optional<std::string>(std::move(value->text));
}

}  // namespace jet
