// Our own reader of a PE file's version resource.
#include "platform/PeVersionReader.h"

#include <algorithm>

#include "base/Text.h"

namespace platform::pe {
namespace {

using base::Error;
using base::Expected;
namespace errc = base::errc;

uint16_t U16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

Error NoVersion() { return Error::Runtime(errc::PathFileAccessError); }

// No name is given, so the first version resource is taken whatever its id. The query only borrows
// `languages`, which must outlive the extraction.
ResourceQuery VersionQuery(std::span<const uint16_t> languages) {
  return ResourceQuery{kRtVersion, std::nullopt, kMaxVersionBlock, languages};
}

// The block says how long it is; what lies past that belongs to no value.
Expected<std::vector<uint8_t>> ToStatedLength(Expected<std::vector<uint8_t>> block) {
  if (!block) return block.error();
  if (block->size() < 6) return NoVersion();
  const uint16_t stated = U16(*block, 0);
  if (stated < 6) return NoVersion();
  // This only shortens. A block that states more than was read keeps its size here, and ReadNode
  // later refuses its root for reaching past the limit.
  if (stated < block->size()) block->resize(stated);
  return block;
}

// UTF-16 code units of a node's key compared with an ASCII-case-insensitive name.
bool KeyEquals(std::span<const uint8_t> key, std::string_view name) {
  const std::u16string wanted = base::text::Utf8ToUtf16Lossy(name);
  // Equal lengths are required before the loop, which indexes the key by the length of `wanted`.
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

// Rounds up to a multiple of 4, counted from the start of the block: 30 becomes 32, 32 stays.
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

// Reads the header (length, value length, type), the key and the value's place, with none of them
// passing `limit`. For a binary node at 0 with key "Translation" and a 4-byte value, the key fills
// 6 to 28, its terminator ends at 30, the value starts at 32 and children would start at 36.
std::optional<Node> ReadNode(std::span<const uint8_t> block, size_t start, size_t limit) {
  if (start + 6 > limit) return std::nullopt;
  const uint16_t length = U16(block, start);
  // The minimum of 6 also keeps the sibling walk in QueryVersionValue moving, since a node then
  // ends after it starts.
  if (length < 6 || start + length > limit) return std::nullopt;
  Node node;
  node.start = start;
  node.end = start + length;
  size_t at = start + 6;
  const size_t keyStart = at;
  while (at + 1 < node.end && (block[at] != 0 || block[at + 1] != 0)) at += 2;
  if (at + 1 >= node.end) return std::nullopt;
  node.key = block.subspan(keyStart, at - keyStart);
  // The clamp covers a node that ends right after its key, without padding; it also keeps the
  // subtraction for valueBytes from wrapping.
  node.valueStart = std::min(Align4(at + 2), node.end);
  node.text = U16(block, start + 4) == 1;
  // Text lengths count UTF-16 units: "1.0" with its terminator states 4 and takes 8 bytes.
  const size_t stated = size_t{U16(block, start + 2)} * (node.text ? 2 : 1);
  node.valueBytes = std::min(stated, node.end - node.valueStart);
  node.childrenStart = std::min(Align4(node.valueStart + node.valueBytes), node.end);
  return node;
}

// Owns the block and walks it anew for each question; the spans it gets back point into block_ and
// are used up before the call returns.
class BlockVersionResource final : public VersionResource {
 public:
  explicit BlockVersionResource(std::vector<uint8_t> block) : block_(std::move(block)) {}

  std::vector<uint32_t> Translations() const override {
    std::vector<uint32_t> pairs;
    const auto value = QueryVersionValue(block_, "\\VarFileInfo\\Translation");
    if (!value) return pairs;
    for (size_t at = 0; at + 4 <= value->bytes.size(); at += 4) {
      // The language goes in the high half and the code page in the low: bytes 04 08 B0 04 give
      // 0x080404B0, matching the string table named "080404B0".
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
    // Stops at the first zero unit or at the value's end, so a value without a terminator still
    // works and an odd last byte is ignored.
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
  return ToStatedLength(ExtractResource(read, VersionQuery(wanted)));
}

Expected<std::vector<uint8_t>> ExtractVersionBlock(std::span<const uint8_t> file, std::span<const uint16_t> wanted) {
  return ToStatedLength(ExtractResource(file, VersionQuery(wanted)));
}

// Descends one level per name, starting from the root node, which is itself the answer when the
// path holds no names. The result points into `block`, so the block must outlive it.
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
      // A malformed child ends the search of this level, as its length can't be relied on to find
      // the next sibling; matches before it are still found.
      if (!candidate) break;
      if (KeyEquals(candidate->key, name)) {
        found = candidate;
        break;
      }
      // Siblings start on 4-byte boundaries, so the padding after a node is skipped; a step past
      // the parent's end finishes the loop.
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
