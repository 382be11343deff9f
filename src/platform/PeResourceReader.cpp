// Our own reader of a PE file's resources.
#include "platform/PeResourceReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace platform::pe {
namespace {

using base::Error;
using base::Expected;
namespace errc = base::errc;

constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr uint32_t kNamedFlag = 0x80000000u;
// Directories of more entries than this are taken for damage, not resources.
constexpr uint32_t kMaxEntries = 4096;

uint16_t Le16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more moved up by 24
// would run into the sign bit. Like Le16 this checks no bounds, so the caller must already hold
// all four bytes.
uint32_t Le32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

Error NoResource() { return Error::Runtime(errc::PathFileAccessError); }

// Reads exactly `size` bytes at `offset`; a short read means the file ends first.
Expected<std::vector<uint8_t>> ReadExactly(const ByteReader& read, uint64_t offset, size_t size) {
  std::vector<uint8_t> bytes(size);
  size_t done = 0;
  // `read` may give fewer bytes than asked, so each round continues at `done`. A size of 0 returns
  // an empty vector without calling `read`.
  while (done < size) {
    auto got = read(offset + done, std::span<uint8_t>(bytes.data() + done, size - done));
    if (!got) return got.error();
    // Zero bytes mean the end of the file; without this exit the loop would ask for the same
    // offset forever.
    if (*got == 0) return NoResource();
    done += *got;
  }
  return bytes;
}

struct Section {
  uint32_t virtualAddress = 0;
  uint32_t virtualSize = 0;
  uint32_t rawSize = 0;
  uint32_t rawOffset = 0;
};

// The file offset of `size` bytes at `rva`, when a section holds all of them on disk.
std::optional<uint64_t> FileOffsetOf(const std::vector<Section>& sections, uint32_t rva, uint32_t size) {
  for (const Section& section : sections) {
    // A section can be larger in memory than on disk. With virtualAddress 0x1000, virtualSize
    // 0x3000 and rawSize 0x2000, rva 0x3800 belongs to the section (0x2800 into it) but has no
    // bytes in the file, so the test against rawSize below gives none.
    const uint64_t extent = std::max(section.virtualSize, section.rawSize);
    // The first comparison must come first: the unsigned subtraction would wrap for an rva below
    // the section.
    if (rva < section.virtualAddress || rva - section.virtualAddress >= extent) continue;
    const uint64_t into = rva - section.virtualAddress;
    if (into + size > section.rawSize) return std::nullopt;
    return section.rawOffset + into;
  }
  return std::nullopt;
}

// One directory of the resource tree: its entries as (name or id, offset) pairs.
Expected<std::vector<std::array<uint32_t, 2>>> ReadDirectory(const ByteReader& read, uint64_t base, uint32_t offset) {
  // `offset` counts from the root of the resource tree, not from the parent directory, so `base`
  // is the same at all three levels.
  auto header = ReadExactly(read, base + offset, 16);
  if (!header) return header.error();
  const uint32_t count = uint32_t{Le16(*header, 12)} + Le16(*header, 14);
  // Refusing an empty directory here is what lets ExtractResource fall back to the first language
  // entry without checking that there is one.
  if (count == 0 || count > kMaxEntries) return NoResource();
  auto raw = ReadExactly(read, base + offset + 16, size_t{count} * 8);
  if (!raw) return raw.error();
  std::vector<std::array<uint32_t, 2>> entries(count);
  for (uint32_t i = 0; i < count; ++i) entries[i] = {Le32(*raw, i * 8), Le32(*raw, i * 8 + 4)};
  return entries;
}

// The subdirectory of the entry with numeric id `id`, or of the first entry when none.
std::optional<uint32_t> Subdirectory(const std::vector<std::array<uint32_t, 2>>& entries, std::optional<uint16_t> id) {
  const auto found = !id ? entries.begin() : std::find_if(entries.begin(), entries.end(), [id](const auto& entry) {
    return (entry[0] & kNamedFlag) == 0 && entry[0] == *id;
  });
  if (found == entries.end() || ((*found)[1] & kSubdirectoryFlag) == 0) return std::nullopt;
  // The flag shares the field with the offset and has to be cleared before use: 0x80000018 leads
  // to the directory at 0x18.
  return (*found)[1] & ~kSubdirectoryFlag;
}

}  // namespace

Expected<std::vector<uint8_t>> ExtractResource(const ByteReader& read, const ResourceQuery& query) {
  auto dos = ReadExactly(read, 0, 64);
  if (!dos) return dos.error();
  if ((*dos)[0] != 'M' || (*dos)[1] != 'Z') return NoResource();
  const uint32_t peOffset = Le32(*dos, 0x3C);
  // Four signature bytes and the 20-byte file header, which holds the section count and the size
  // of the optional header that follows.
  auto headers = ReadExactly(read, peOffset, 24);
  if (!headers) return headers.error();
  if (std::memcmp(headers->data(), "PE\0\0", 4) != 0) return NoResource();
  const uint16_t sectionCount = Le16(*headers, 6);
  const uint16_t optionalSize = Le16(*headers, 20);
  auto optional = ReadExactly(read, uint64_t{peOffset} + 24, optionalSize);
  if (!optional || optionalSize < 2) return NoResource();
  const uint16_t magic = Le16(*optional, 0);
  size_t directories = 0;
  // PE32 and PE32+ differ in the width of some fields, which moves the data directories from 96 to
  // 112.
  if (magic == 0x10B) {
    directories = 96;
  } else if (magic == 0x20B) {
    directories = 112;
  } else {
    return NoResource();
  }
  // The order matters: the size test makes the directory count, in the four bytes before the
  // directories, readable. Resources are entry 2, so the count must be at least 3 and the header
  // must reach 96 + 24 = 120 bytes for PE32, 136 for PE32+.
  if (optionalSize < directories || Le32(*optional, directories - 4) <= 2 || directories + 3 * 8 > optionalSize) {
    return NoResource();
  }
  const uint32_t resourceRva = Le32(*optional, directories + 2 * 8);
  const uint32_t resourceSize = Le32(*optional, directories + 2 * 8 + 4);
  if (resourceRva == 0 || resourceSize == 0) return NoResource();

  auto table = ReadExactly(read, uint64_t{peOffset} + 24 + optionalSize, size_t{sectionCount} * 40);
  if (!table) return table.error();
  std::vector<Section> sections(sectionCount);
  for (size_t i = 0; i < sectionCount; ++i) {
    // The values follow the order of Section's fields, not that of the file, where the virtual
    // size (8) comes before the address (12).
    sections[i] = Section{Le32(*table, i * 40 + 12), Le32(*table, i * 40 + 8), Le32(*table, i * 40 + 16),
                          Le32(*table, i * 40 + 20)};
  }
  const auto base = FileOffsetOf(sections, resourceRva, 16);
  if (!base) return NoResource();

  // Type, then name, then language: three fixed levels, so no walk can loop.
  auto types = ReadDirectory(read, *base, 0);
  if (!types) return types.error();
  const auto names = Subdirectory(*types, query.type);
  if (!names) return NoResource();
  auto nameEntries = ReadDirectory(read, *base, *names);
  if (!nameEntries) return nameEntries.error();
  const auto languagesAt = Subdirectory(*nameEntries, query.name);
  if (!languagesAt) return NoResource();
  auto languages = ReadDirectory(read, *base, *languagesAt);
  if (!languages) return languages.error();
  auto chosen = languages->end();
  // The caller's order decides, not the file's: for {0x0000, 0x0409} and entries 0x0407, 0x0409
  // the second is chosen. With no match, or no languages asked for, the first entry is taken
  // below.
  for (uint16_t language : query.languages) {
    chosen = std::find_if(languages->begin(), languages->end(),
                          [language](const auto& entry) { return entry[0] == language; });
    if (chosen != languages->end()) break;
  }
  if (chosen == languages->end()) chosen = languages->begin();
  if (((*chosen)[1] & kSubdirectoryFlag) != 0) return NoResource();
  // The leaf's offset counts from the tree's root, but the data entry it leads to holds an rva,
  // which has to go through the section table again.
  auto data = ReadExactly(read, *base + (*chosen)[1], 16);
  if (!data) return data.error();
  const uint32_t dataRva = Le32(*data, 0);
  const uint32_t dataSize = Le32(*data, 4);
  // Tested before the read, because ReadExactly allocates the full size up front.
  if (dataSize > query.maxBytes) return NoResource();
  const auto dataOffset = FileOffsetOf(sections, dataRva, dataSize);
  if (!dataOffset) return NoResource();
  return ReadExactly(read, *dataOffset, dataSize);
}

Expected<std::vector<uint8_t>> ExtractResource(std::span<const uint8_t> file, const ResourceQuery& query) {
  return ExtractResource(
      [file](uint64_t offset, std::span<uint8_t> buffer) -> Expected<size_t> {
        // Reporting 0 at the end lets ReadExactly fail as it does for a short file, and keeps the
        // subtraction below from wrapping.
        if (offset >= file.size()) return size_t{0};
        const size_t count = std::min<uint64_t>(buffer.size(), file.size() - offset);
        std::memcpy(buffer.data(), file.data() + offset, count);
        return count;
      },
      query);
}

}  // namespace platform::pe
