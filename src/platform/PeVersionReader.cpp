// Our own reader of a PE file's version resource.
#include "platform/PeVersionReader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/Text.h"

namespace platform::pe {
namespace {

using base::Error;
using base::Expected;
namespace errc = base::errc;

constexpr uint16_t kRtVersion = 16;
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr uint32_t kNamedFlag = 0x80000000u;
// Directories of more entries than this are taken for damage, not resources.
constexpr uint32_t kMaxEntries = 4096;

uint16_t U16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
uint32_t U32(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

Error NoVersion() { return Error::Runtime(errc::PathFileAccessError); }

// Reads exactly `size` bytes at `offset`; a short read means the file ends first.
Expected<std::vector<uint8_t>> ReadExactly(const ByteReader& read, uint64_t offset, size_t size) {
  std::vector<uint8_t> bytes(size);
  size_t done = 0;
  while (done < size) {
    auto got = read(offset + done, std::span<uint8_t>(bytes.data() + done, size - done));
    if (!got) return got.error();
    if (*got == 0) return NoVersion();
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
    const uint64_t extent = std::max(section.virtualSize, section.rawSize);
    if (rva < section.virtualAddress || rva - section.virtualAddress >= extent) continue;
    const uint64_t into = rva - section.virtualAddress;
    if (into + size > section.rawSize) return std::nullopt;
    return section.rawOffset + into;
  }
  return std::nullopt;
}

// One directory of the resource tree: its entries as (name or id, offset) pairs.
Expected<std::vector<std::array<uint32_t, 2>>> ReadDirectory(const ByteReader& read, uint64_t base, uint32_t offset) {
  auto header = ReadExactly(read, base + offset, 16);
  if (!header) return header.error();
  const uint32_t count = uint32_t{U16(*header, 12)} + U16(*header, 14);
  if (count == 0 || count > kMaxEntries) return NoVersion();
  auto raw = ReadExactly(read, base + offset + 16, size_t{count} * 8);
  if (!raw) return raw.error();
  std::vector<std::array<uint32_t, 2>> entries(count);
  for (uint32_t i = 0; i < count; ++i) entries[i] = {U32(*raw, i * 8), U32(*raw, i * 8 + 4)};
  return entries;
}

// UTF-16 code units of a node's key compared with an ASCII-case-insensitive name.
bool KeyEquals(std::span<const uint8_t> key, std::string_view name) {
  const std::u16string wanted = base::text::Utf8ToUtf16Lossy(name);
  if (key.size() != wanted.size() * 2) return false;
  for (size_t i = 0; i < wanted.size(); ++i) {
    char16_t a = static_cast<char16_t>(key[i * 2] | (key[i * 2 + 1] << 8));
    char16_t b = wanted[i];
    if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
    if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
    if (a != b) return false;
  }
  return true;
}

size_t Align4(size_t at) { return (at + 3) & ~size_t{3}; }

// One node of a VS_VERSIONINFO block, every part inside [start, start + length).
struct Node {
  size_t start = 0;
  size_t end = 0;
  std::span<const uint8_t> key;
  size_t valueStart = 0;
  size_t valueBytes = 0;
  bool text = false;
  size_t childrenStart = 0;
};

std::optional<Node> ReadNode(std::span<const uint8_t> block, size_t start, size_t limit) {
  if (start + 6 > limit) return std::nullopt;
  const uint16_t length = U16(block, start);
  if (length < 6 || start + length > limit) return std::nullopt;
  Node node;
  node.start = start;
  node.end = start + length;
  size_t at = start + 6;
  const size_t keyStart = at;
  while (at + 1 < node.end && (block[at] != 0 || block[at + 1] != 0)) at += 2;
  if (at + 1 >= node.end) return std::nullopt;
  node.key = block.subspan(keyStart, at - keyStart);
  node.valueStart = std::min(Align4(at + 2), node.end);
  node.text = U16(block, start + 4) == 1;
  const size_t stated = size_t{U16(block, start + 2)} * (node.text ? 2 : 1);
  node.valueBytes = std::min(stated, node.end - node.valueStart);
  node.childrenStart = std::min(Align4(node.valueStart + node.valueBytes), node.end);
  return node;
}

class BlockVersionResource final : public VersionResource {
 public:
  explicit BlockVersionResource(std::vector<uint8_t> block) : block_(std::move(block)) {}

  std::vector<uint32_t> Translations() const override {
    std::vector<uint32_t> pairs;
    const auto value = QueryVersionValue(block_, "\\VarFileInfo\\Translation");
    if (!value) return pairs;
    for (size_t at = 0; at + 4 <= value->bytes.size(); at += 4) {
      pairs.push_back((uint32_t{U16(value->bytes, at)} << 16) | U16(value->bytes, at + 2));
    }
    return pairs;
  }

  std::optional<std::string> StringValue(std::string_view table, std::string_view key) const override {
    std::string path = "\\StringFileInfo\\";
    path.append(table).append("\\").append(key);
    const auto value = QueryVersionValue(block_, path);
    if (!value) return std::nullopt;
    std::u16string text;
    for (size_t at = 0; at + 1 < value->bytes.size(); at += 2) {
      const char16_t unit = static_cast<char16_t>(value->bytes[at] | (value->bytes[at + 1] << 8));
      if (unit == 0) break;
      text.push_back(unit);
    }
    return base::text::Utf16ToUtf8Lossy(text);
  }

 private:
  std::vector<uint8_t> block_;
};

}  // namespace

Expected<std::vector<uint8_t>> ExtractVersionBlock(const ByteReader& read, std::span<const uint16_t> wanted) {
  auto dos = ReadExactly(read, 0, 64);
  if (!dos) return dos.error();
  if ((*dos)[0] != 'M' || (*dos)[1] != 'Z') return NoVersion();
  const uint32_t peOffset = U32(*dos, 0x3C);
  auto headers = ReadExactly(read, peOffset, 24);
  if (!headers) return headers.error();
  if (std::memcmp(headers->data(), "PE\0\0", 4) != 0) return NoVersion();
  const uint16_t sectionCount = U16(*headers, 6);
  const uint16_t optionalSize = U16(*headers, 20);
  auto optional = ReadExactly(read, uint64_t{peOffset} + 24, optionalSize);
  if (!optional || optionalSize < 2) return NoVersion();
  const uint16_t magic = U16(*optional, 0);
  size_t directories = 0;
  if (magic == 0x10B) {
    directories = 96;
  } else if (magic == 0x20B) {
    directories = 112;
  } else {
    return NoVersion();
  }
  if (optionalSize < directories || U32(*optional, directories - 4) <= 2 || directories + 3 * 8 > optionalSize) {
    return NoVersion();
  }
  const uint32_t resourceRva = U32(*optional, directories + 2 * 8);
  const uint32_t resourceSize = U32(*optional, directories + 2 * 8 + 4);
  if (resourceRva == 0 || resourceSize == 0) return NoVersion();

  auto table = ReadExactly(read, uint64_t{peOffset} + 24 + optionalSize, size_t{sectionCount} * 40);
  if (!table) return table.error();
  std::vector<Section> sections(sectionCount);
  for (size_t i = 0; i < sectionCount; ++i) {
    sections[i] =
        Section{U32(*table, i * 40 + 12), U32(*table, i * 40 + 8), U32(*table, i * 40 + 16), U32(*table, i * 40 + 20)};
  }
  const auto base = FileOffsetOf(sections, resourceRva, 16);
  if (!base) return NoVersion();

  // Type, then name, then language: three fixed levels, so no walk can loop.
  auto types = ReadDirectory(read, *base, 0);
  if (!types) return types.error();
  const auto version = std::find_if(types->begin(), types->end(), [](const auto& entry) {
    return (entry[0] & kNamedFlag) == 0 && entry[0] == kRtVersion && (entry[1] & kSubdirectoryFlag) != 0;
  });
  if (version == types->end()) return NoVersion();
  auto names = ReadDirectory(read, *base, (*version)[1] & ~kSubdirectoryFlag);
  if (!names) return names.error();
  if (((*names)[0][1] & kSubdirectoryFlag) == 0) return NoVersion();
  auto languages = ReadDirectory(read, *base, (*names)[0][1] & ~kSubdirectoryFlag);
  if (!languages) return languages.error();
  auto chosen = languages->end();
  for (uint16_t language : wanted) {
    chosen = std::find_if(languages->begin(), languages->end(),
                          [language](const auto& entry) { return entry[0] == language; });
    if (chosen != languages->end()) break;
  }
  if (chosen == languages->end()) chosen = languages->begin();
  if (((*chosen)[1] & kSubdirectoryFlag) != 0) return NoVersion();
  auto data = ReadExactly(read, *base + (*chosen)[1], 16);
  if (!data) return data.error();
  const uint32_t dataRva = U32(*data, 0);
  const uint32_t dataSize = U32(*data, 4);
  if (dataSize < 6 || dataSize > kMaxVersionBlock) return NoVersion();
  const auto dataOffset = FileOffsetOf(sections, dataRva, dataSize);
  if (!dataOffset) return NoVersion();
  auto block = ReadExactly(read, *dataOffset, dataSize);
  if (!block) return block.error();
  // The block says how long it is; what lies past that belongs to no value.
  const uint16_t stated = U16(*block, 0);
  if (stated < 6) return NoVersion();
  if (stated < block->size()) block->resize(stated);
  return block;
}

Expected<std::vector<uint8_t>> ExtractVersionBlock(std::span<const uint8_t> file, std::span<const uint16_t> wanted) {
  return ExtractVersionBlock(
      [file](uint64_t offset, std::span<uint8_t> buffer) -> Expected<size_t> {
        if (offset >= file.size()) return size_t{0};
        const size_t count = std::min<uint64_t>(buffer.size(), file.size() - offset);
        std::memcpy(buffer.data(), file.data() + offset, count);
        return count;
      },
      wanted);
}

std::optional<BlockValue> QueryVersionValue(std::span<const uint8_t> block, std::string_view subBlock) {
  auto node = ReadNode(block, 0, block.size());
  if (!node) return std::nullopt;
  size_t at = 0;
  while (at < subBlock.size()) {
    while (at < subBlock.size() && subBlock[at] == '\\') ++at;
    if (at >= subBlock.size()) break;
    size_t next = subBlock.find('\\', at);
    if (next == std::string_view::npos) next = subBlock.size();
    const std::string_view name = subBlock.substr(at, next - at);
    at = next;
    std::optional<Node> found;
    for (size_t child = node->childrenStart; child < node->end;) {
      auto candidate = ReadNode(block, child, node->end);
      if (!candidate) break;
      if (KeyEquals(candidate->key, name)) {
        found = candidate;
        break;
      }
      child = Align4(candidate->end);
    }
    if (!found) return std::nullopt;
    node = found;
  }
  return BlockValue{block.subspan(node->valueStart, node->valueBytes), node->text};
}

std::unique_ptr<VersionResource> VersionResourceFromBlock(std::vector<uint8_t> block) {
  return std::make_unique<BlockVersionResource>(std::move(block));
}

}  // namespace platform::pe
