// Bounds-checked access to a Jet file's pages and to the rows they hold.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "firewall/jet/ByteSource.h"
#include "firewall/jet/JetHeader.h"

namespace jet {

/// Page types, the first byte of every page.
namespace page_type {
inline constexpr uint8_t Data = 0x01;
inline constexpr uint8_t TableDefinition = 0x02;
inline constexpr uint8_t UsageBitmap = 0x05;
}  // namespace page_type

using PageBytes = std::shared_ptr<const std::vector<uint8_t>>;

/// Reads whole pages through a small cache, so that a row and the overflow or long
/// value it points to can be held at once without reading a page twice in a row.
class PageReader {
 public:
  PageReader(ByteSource& source, const JetHeader& header) : source_(source), header_(header) {}
  /// The page's bytes, exactly pageSize of them. A page number outside the file or a
  /// short read is damage; a failed read is the source's error.
  base::Expected<PageBytes> Read(uint64_t number);
  const JetHeader& Header() const { return header_; }

 private:
  ByteSource& source_;
  JetHeader header_;
  std::deque<std::pair<uint64_t, PageBytes>> cache_;
};

/// One slot of a data page's row table. Rows lie back to front: a row ends where the
/// row before it in the table starts.
struct RowSlot {
  uint16_t start = 0;
  uint16_t end = 0;  ///< one past the last byte
  bool deleted = false;
  bool overflow = false;  ///< the row holds only a pointer to where it was moved
};

/// The slots of a data page. A slot table that does not fit the page is damage; a live
/// slot whose bounds lie outside the page or overlap the table is damage too. Deleted
/// slots are reported without their bounds checked.
base::Expected<std::vector<RowSlot>> RowSlots(const std::vector<uint8_t>& page, const JetHeader& header);

/// A row's bytes, holding the page they are on.
struct RowBytes {
  PageBytes page;
  uint16_t start = 0;
  uint16_t end = 0;
  std::span<const uint8_t> Bytes() const { return {page->data() + start, static_cast<size_t>(end - start)}; }
};

/// The row a page-and-row reference names (the page in the upper 24 bits, the slot in
/// the low 8), whatever the flags of its slot. A page that is not a data page, a slot
/// out of range or bad bounds are damage.
base::Expected<RowBytes> FindRow(PageReader& pages, uint32_t reference);

uint16_t Le16(std::span<const uint8_t> bytes, size_t offset);
uint32_t Le32(std::span<const uint8_t> bytes, size_t offset);

}  // namespace jet
