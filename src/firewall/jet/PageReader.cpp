// Page reads and row tables.
#include "firewall/jet/PageReader.h"

#include "firewall/jet/JetErrors.h"

namespace jet {
namespace {

constexpr size_t kCachedPages = 8;
constexpr uint16_t kOffsetMask = 0x1FFF;
constexpr uint16_t kDeletedFlag = 0x8000;
constexpr uint16_t kOverflowFlag = 0x4000;

size_t RowCountOffset(const JetHeader& header) { return header.version == Version::Jet3 ? 0x08 : 0x0C; }

}  // namespace

uint16_t Le16(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t Le32(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

base::Expected<PageBytes> PageReader::Read(uint64_t number) {
  for (const auto& [cached, bytes] : cache_) {
    if (cached == number) return bytes;
  }
  if (number >= header_.pageCount) return Damaged("page number beyond the file");
  auto bytes = std::make_shared<std::vector<uint8_t>>(header_.pageSize);
  auto read = source_.ReadAt(number * header_.pageSize, *bytes);
  if (!read) return read.error();
  if (*read != header_.pageSize) return Damaged("short page");
  if (cache_.size() >= kCachedPages) cache_.pop_front();
  cache_.emplace_back(number, bytes);
  return PageBytes(std::move(bytes));
}

base::Expected<std::vector<RowSlot>> RowSlots(const std::vector<uint8_t>& page, const JetHeader& header) {
  const size_t countOffset = RowCountOffset(header);
  const uint16_t count = Le16(page, countOffset);
  const size_t tableEnd = countOffset + 2 + size_t{count} * 2;
  if (tableEnd > page.size()) return Damaged("row table larger than its page");
  std::vector<RowSlot> slots(count);
  size_t end = page.size();
  for (size_t i = 0; i < count; ++i) {
    const uint16_t raw = Le16(page, countOffset + 2 + i * 2);
    RowSlot& slot = slots[i];
    slot.start = raw & kOffsetMask;
    slot.deleted = (raw & kDeletedFlag) != 0;
    slot.overflow = (raw & kOverflowFlag) != 0;
    slot.end = static_cast<uint16_t>(end);
    // A deleted slot's start is not checked, and it is the next row's end.
    if (!slot.deleted && (slot.start < tableEnd || slot.start > slot.end || slot.end > page.size())) {
      return Damaged("row outside its page");
    }
    // A row's end is the previous slot's start, deleted or not.
    end = slot.start;
  }
  return slots;
}

base::Expected<RowBytes> FindRow(PageReader& pages, uint32_t reference) {
  auto page = pages.Read(reference >> 8);
  if (!page) return page.error();
  const std::vector<uint8_t>& bytes = **page;
  if (bytes[0] != page_type::Data) return Damaged("row reference to a page that holds no rows");
  const size_t countOffset = RowCountOffset(pages.Header());
  const uint16_t count = Le16(bytes, countOffset);
  const size_t index = reference & 0xFF;
  const size_t tableEnd = countOffset + 2 + size_t{count} * 2;
  if (index >= count || tableEnd > bytes.size()) return Damaged("row reference out of range");
  const uint16_t start = Le16(bytes, countOffset + 2 + index * 2) & kOffsetMask;
  const uint16_t end =
      index == 0 ? static_cast<uint16_t>(bytes.size()) : Le16(bytes, countOffset + index * 2) & kOffsetMask;
  if (start < tableEnd || start > end || end > bytes.size()) return Damaged("row outside its page");
  return RowBytes{*page, start, end};
}

}  // namespace jet
