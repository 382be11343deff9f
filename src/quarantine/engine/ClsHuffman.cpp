// Container coding. The layout, the bit order and the tree rules are fixed to the
// byte: containers written by earlier versions must stay readable, and decoding a
// container and encoding the result again reproduces it exactly.
#include "quarantine/engine/ClsHuffman.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace quarantine {
namespace {

constexpr uint8_t kStoredHeader[4] = {0x48, 0x45, 0x30, 0x0D};  // "HE0" CR
constexpr uint8_t kCodedHeader[4] = {0x48, 0x45, 0x33, 0x0D};   // "HE3" CR
constexpr size_t kFixedHeaderSize = 11;
constexpr int kMaxNodes = 512;

struct HuffmanNode {
  int16_t parent = -1;
  int16_t right = -1;
  int16_t left = -1;
  int16_t value = -1;
  int32_t weight = 0;
};

// A code, root first: bit i of the code is bits[i / 64] >> (i % 64).
struct BitSequence {
  uint8_t count = 0;  // a length of 256 cannot occur: 256 leaves give depth 255 at most
  std::array<uint64_t, 4> bits{};
  void Append(bool bit) {
    if (bit) bits[count / 64] |= uint64_t{1} << (count % 64);
    ++count;
  }
};

base::Error DecodeFailure(std::string text) { return base::Error::Custom(std::string(kDecodeOrigin), std::move(text)); }

// LSB-first bit writer: the first bit goes to bit 0 of the first byte.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  void Write(const BitSequence& code) {
    if (code.count <= 56) {
      Put(code.bits[0], code.count);
    } else {
      for (int i = 0; i < code.count; i += 32) {
        const int n = std::min(32, code.count - i);
        Put((code.bits[i / 64] >> (i % 64)) & ((uint64_t{1} << n) - 1), n);
      }
    }
  }

  // Completes a final partial byte with zero bits.
  void Flush() {
    while (used_ > 0) {
      out_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      used_ = used_ > 8 ? used_ - 8 : 0;
    }
  }

 private:
  void Put(uint64_t bits, int n) {
    acc_ |= bits << used_;
    used_ += n;
    if (used_ >= 32) {
      const size_t at = out_.size();
      out_.resize(at + 4);
      const auto low = static_cast<uint32_t>(acc_);
      out_[at] = static_cast<uint8_t>(low);
      out_[at + 1] = static_cast<uint8_t>(low >> 8);
      out_[at + 2] = static_cast<uint8_t>(low >> 16);
      out_[at + 3] = static_cast<uint8_t>(low >> 24);
      acc_ >>= 32;
      used_ -= 32;
    }
  }

  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  int used_ = 0;
};

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Joins the two lightest parentless nodes until one root is left, choosing the pair
// exactly as the container format requires: of equal weights the lower index wins.
int BuildTree(std::array<HuffmanNode, kMaxNodes>& nodes, int leafCount) {
  int count = leafCount;
  int parentless = leafCount;
  while (parentless > 1) {
    int a = -1;
    int b = -1;
    for (int i = 0; i < count; ++i) {
      if (nodes[i].parent != -1) continue;
      if (a == -1) {
        a = i;
      } else if (b == -1) {
        b = i;
      } else {
        const int32_t w = nodes[i].weight;
        const int32_t wa = nodes[a].weight;
        const int32_t wb = nodes[b].weight;
        if (w < wa) {
          if (w < wb && wa < wb)
            b = i;
          else
            a = i;
        } else if (w < wb) {
          b = i;
        }
      }
    }
    HuffmanNode& joined = nodes[count];
    joined.weight = nodes[a].weight + nodes[b].weight;
    joined.left = static_cast<int16_t>(a);
    joined.right = static_cast<int16_t>(b);
    joined.value = -1;
    joined.parent = -1;
    nodes[a].parent = static_cast<int16_t>(count);
    nodes[b].parent = static_cast<int16_t>(count);
    ++count;
    --parentless;
  }
  return count - 1;
}

void AssignCodes(const std::array<HuffmanNode, kMaxNodes>& nodes, int root, std::array<BitSequence, 256>& codes) {
  struct Step {
    int node;
    BitSequence path;
  };
  std::vector<Step> stack{{root, {}}};
  while (!stack.empty()) {
    Step step = stack.back();
    stack.pop_back();
    const HuffmanNode& node = nodes[step.node];
    if (node.value >= 0) {
      codes[node.value] = step.path;
      continue;
    }
    // Right pushed first so that the left side is walked first.
    BitSequence right = step.path;
    right.Append(true);
    stack.push_back({node.right, right});
    BitSequence left = step.path;
    left.Append(false);
    stack.push_back({node.left, left});
  }
}

}  // namespace

void ClsHuffman::Report(int16_t percent) {
  if (percent == lastSent_) return;
  lastSent_ = percent;
  if (Progress) Progress(percent);
}

void ClsHuffman::ReportFinal() {
  if (lastSent_ != 100) {
    lastSent_ = 100;
    if (Progress) Progress(100);
  }
}

void ClsHuffman::EncodeByte(std::vector<uint8_t>& buffer, size_t length) {
  lastSent_ = 0;
  length = std::min(length, buffer.size());
  const uint8_t* in = buffer.data();
  const size_t n = length;
  if (n == 0 || !FitsInContainer(n)) {
    std::vector<uint8_t> stored(std::begin(kStoredHeader), std::end(kStoredHeader));
    stored.insert(stored.end(), in, in + n);
    buffer = std::move(stored);
    return;
  }

  // Four interleaved counters keep the counting loop from stalling on repeats.
  std::array<std::array<uint64_t, 256>, 4> partial{};
  for (size_t start = 0; start < n; start += 1000) {
    Report(static_cast<int16_t>(static_cast<double>(start) / static_cast<double>(n) * 7));
    const size_t end = std::min(n, start + 1000);
    size_t i = start;
    for (; i + 4 <= end; i += 4) {
      ++partial[0][in[i]];
      ++partial[1][in[i + 1]];
      ++partial[2][in[i + 2]];
      ++partial[3][in[i + 3]];
    }
    for (; i < end; ++i) ++partial[0][in[i]];
  }
  std::array<uint64_t, 256> frequency{};
  for (int v = 0; v < 256; ++v) {
    frequency[v] = partial[0][v] + partial[1][v] + partial[2][v] + partial[3][v];
  }

  std::array<HuffmanNode, kMaxNodes> nodes{};
  int leaves = 0;
  for (int v = 0; v < 256; ++v) {
    if (frequency[v] == 0) continue;
    nodes[leaves].value = static_cast<int16_t>(v);
    // Weights are 32-bit in the format's tree; the lengths the file API accepts keep them in range.
    nodes[leaves].weight = static_cast<int32_t>(frequency[v]);
    ++leaves;
  }
  const int root = BuildTree(nodes, leaves);
  std::array<BitSequence, 256> codes{};
  AssignCodes(nodes, root, codes);

  uint64_t payloadBits = 0;
  uint64_t treeBits = 0;
  for (int v = 0; v < 256; ++v) {
    payloadBits += frequency[v] * codes[v].count;
    treeBits += codes[v].count;
  }
  const uint64_t payloadBytes = (payloadBits + 7) / 8;
  if (payloadBytes == 0 || payloadBytes > n) {
    std::vector<uint8_t> stored;
    stored.reserve(n + 4);
    stored.assign(std::begin(kStoredHeader), std::end(kStoredHeader));
    stored.insert(stored.end(), in, in + n);
    buffer = std::move(stored);
    return;
  }

  uint8_t checksum = 0;
  for (size_t start = 0; start < n; start += 10000) {
    Report(static_cast<int16_t>(static_cast<double>(start) / static_cast<double>(n) * 5 + 7));
    const size_t end = std::min(n, start + 10000);
    uint64_t wide = 0;
    size_t i = start;
    for (; i + 8 <= end; i += 8) {
      uint64_t word;
      std::memcpy(&word, in + i, 8);
      wide ^= word;
    }
    for (int k = 0; k < 8; ++k) checksum ^= static_cast<uint8_t>(wide >> (8 * k));
    for (; i < end; ++i) checksum ^= in[i];
  }

  std::vector<uint8_t> out;
  out.reserve(kFixedHeaderSize + 2 * static_cast<size_t>(leaves) + (treeBits + 7) / 8 + payloadBytes + 8);
  out.assign(std::begin(kCodedHeader), std::end(kCodedHeader));
  out.push_back(checksum);
  PutLe(out, static_cast<uint32_t>(n), 4);
  PutLe(out, static_cast<uint32_t>(leaves), 2);
  for (int v = 0; v < 256; ++v) {
    if (codes[v].count == 0 && frequency[v] == 0) continue;
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(codes[v].count);
  }
  {
    BitWriter tree(out);
    for (int v = 0; v < 256; ++v) {
      if (frequency[v] != 0) tree.Write(codes[v]);
    }
    tree.Flush();
  }
  const size_t dataOffset = out.size();
  out.resize(dataOffset + payloadBytes + 8);  // 8 spare bytes for whole-word stores
  int longest = 0;
  std::array<uint64_t, 256> pattern{};
  for (int v = 0; v < 256; ++v) {
    longest = std::max<int>(longest, codes[v].count);
    pattern[v] = codes[v].bits[0];
  }
  if (longest <= 32) {
    // At most 31 pending bits plus a code of at most 32 always fit in 64.
    uint8_t* dst = out.data() + dataOffset;
    uint64_t acc = 0;
    int used = 0;
    for (size_t start = 0; start < n; start += 10000) {
      Report(static_cast<int16_t>(static_cast<double>(start) / static_cast<double>(n) * 88 + 12));
      const size_t end = std::min(n, start + 10000);
      for (size_t i = start; i < end; ++i) {
        acc |= pattern[in[i]] << used;
        used += codes[in[i]].count;
        if (used >= 32) {
          const auto word = static_cast<uint32_t>(acc);
          dst[0] = static_cast<uint8_t>(word);
          dst[1] = static_cast<uint8_t>(word >> 8);
          dst[2] = static_cast<uint8_t>(word >> 16);
          dst[3] = static_cast<uint8_t>(word >> 24);
          dst += 4;
          acc >>= 32;
          used -= 32;
        }
      }
    }
    for (; used > 0; used -= 8, acc >>= 8) *dst++ = static_cast<uint8_t>(acc);
  } else {
    out.resize(dataOffset);
    BitWriter data(out);
    for (size_t start = 0; start < n; start += 10000) {
      Report(static_cast<int16_t>(static_cast<double>(start) / static_cast<double>(n) * 88 + 12));
      const size_t end = std::min(n, start + 10000);
      for (size_t i = start; i < end; ++i) data.Write(codes[in[i]]);
    }
    data.Flush();
  }
  out.resize(dataOffset + payloadBytes);
  buffer = std::move(out);
  ReportFinal();
}

base::Expected<void> ClsHuffman::DecodeByte(std::vector<uint8_t>& buffer, size_t length) {
  lastSent_ = 0;
  const size_t m = std::min(length, buffer.size());
  const uint8_t* in = buffer.data();

  // Containers written by the program always carry the identification; anything
  // else is rejected before a single header field is trusted.
  if (m < 4 || in[0] != 0x48 || in[1] != 0x45 || in[3] != 0x0D || (in[2] != 0x30 && in[2] != 0x33)) {
    return base::Error::Custom(std::string(kDecodeOrigin), std::string(kIdentificationText));
  }
  if (in[2] == 0x30) {
    buffer.erase(buffer.begin(), buffer.begin() + 4);
    buffer.resize(m - 4);
    return {};
  }
  if (m < kFixedHeaderSize) return DecodeFailure("The data is corrupt (the header is cut short)");

  const uint8_t storedChecksum = in[4];
  const auto n = static_cast<int32_t>(static_cast<uint32_t>(in[5]) | static_cast<uint32_t>(in[6]) << 8 |
                                      static_cast<uint32_t>(in[7]) << 16 | static_cast<uint32_t>(in[8]) << 24);
  const auto tableCount = static_cast<int16_t>(static_cast<uint16_t>(in[9] | in[10] << 8));
  if (n < 0) return DecodeFailure("The data is corrupt (negative content length)");
  if (n == 0) {
    // A coded container of nothing: the content is empty.
    buffer.clear();
    ReportFinal();
    return {};
  }
  if (tableCount < 1 || tableCount > 256) {
    return DecodeFailure("The data is corrupt (the code table size is out of range)");
  }
  const size_t tableEnd = kFixedHeaderSize + 2 * static_cast<size_t>(tableCount);
  if (tableEnd > m) return DecodeFailure("The data is corrupt (the code table is cut short)");

  std::array<int, 256> lengths{};
  for (size_t e = kFixedHeaderSize; e < tableEnd; e += 2) lengths[in[e]] = in[e + 1];

  // Codes, in increasing order of value, from the tree bits.
  std::array<BitSequence, 256> codes{};
  size_t bitPos = 0;
  const size_t treeStart = tableEnd;
  for (int v = 0; v < 256; ++v) {
    for (int k = 0; k < lengths[v]; ++k, ++bitPos) {
      const size_t at = treeStart + bitPos / 8;
      if (at >= m) return DecodeFailure("The data is corrupt (the code tree is cut short)");
      codes[v].Append(((in[at] >> (bitPos % 8)) & 1) != 0);
    }
  }
  const size_t dataStart = treeStart + (bitPos + 7) / 8;

  std::array<HuffmanNode, kMaxNodes> nodes{};
  int nodeCount = 1;
  for (int v = 0; v < 256; ++v) {
    if (codes[v].count == 0) continue;
    int at = 0;
    for (int k = 0; k < codes[v].count; ++k) {
      const bool bit = ((codes[v].bits[k / 64] >> (k % 64)) & 1) != 0;
      int16_t& child = bit ? nodes[at].right : nodes[at].left;
      if (child == -1) {
        if (nodeCount >= kMaxNodes) return DecodeFailure("The data is corrupt (the code tree is too large)");
        child = static_cast<int16_t>(nodeCount++);
      }
      at = child;
    }
    nodes[at].value = static_cast<int16_t>(v);
  }

  // Each decoded byte takes at least one data bit, which bounds the output by the
  // container's size whatever length the header claims.
  const size_t dataBytes = m - dataStart;
  const size_t target = static_cast<size_t>(n);
  const auto limit = static_cast<size_t>(std::min<uint64_t>(target, uint64_t{dataBytes} * 8));
  // Ten spare bytes: the fast loop stores two bytes per window without checking.
  std::vector<uint8_t> out(limit + 10);
  uint8_t* const o = out.data();
  size_t produced = 0;

  // Table decoding: for every 11-bit window the walk from the root is precomputed,
  // ending at a value, at a missing child, or at an inner node after 11 bits. When
  // the first code leaves room, the window's second code is decoded too: short
  // codes (text) then cost half a lookup each.
  constexpr int kLookupBits = 11;
  constexpr uint64_t kLookupMask = (uint64_t{1} << kLookupBits) - 1;
  enum : uint8_t { kOne, kTwo, kMissingChild, kLonger };
  struct Entry {
    uint8_t value;   // the first decoded byte (kOne, kTwo)
    uint8_t value2;  // the second (kTwo)
    uint8_t used;    // bits of the first code, or of the walk so far
    uint8_t used2;   // bits of both codes (kTwo), of the first (kOne)
    uint8_t count;   // bytes decoded: 1 or 2, 0 when the walk goes on or fails
    uint8_t kind;
    int16_t node;  // where the walk stands (kLonger)
  };
  // Walks from the root over bits first..kLookupBits-1 of index; returns the node with
  // a value, -1 for a missing child, or -2 - node when the bits run out first.
  auto walk = [&](size_t index, int first, int& used) -> int {
    int at = 0;
    for (int k = first; k < kLookupBits; ++k) {
      const int16_t child = ((index >> k) & 1) ? nodes[at].right : nodes[at].left;
      used = k - first + 1;
      if (child == -1) return -1;
      at = child;
      if (nodes[at].value >= 0) return at;
    }
    return -2 - at;
  };
  std::array<Entry, size_t{1} << kLookupBits> lookup;
  for (size_t index = 0; index < lookup.size(); ++index) {
    int used = 0;
    const int end = walk(index, 0, used);
    Entry entry{0, 0, static_cast<uint8_t>(used), 0, 0, kLonger, 0};
    if (end == -1) {
      entry.kind = kMissingChild;
    } else if (end <= -2) {
      entry.node = static_cast<int16_t>(-2 - end);
    } else {
      entry.kind = kOne;
      entry.count = 1;
      entry.used2 = static_cast<uint8_t>(used);
      entry.value = static_cast<uint8_t>(nodes[end].value);
      int used2 = 0;
      const int second = used < kLookupBits ? walk(index, used, used2) : -1;
      if (second >= 0) {
        entry.kind = kTwo;
        entry.count = 2;
        entry.value2 = static_cast<uint8_t>(nodes[second].value);
        entry.used2 = static_cast<uint8_t>(used + used2);
      }
    }
    lookup[index] = entry;
  }

  const size_t totalBits = dataBytes * 8;
  const uint8_t* data = in + dataStart;
  size_t nextProgressByte = 0;
  size_t bit = 0;  // position in the data bits
  auto missingChild = [] { return DecodeFailure("The data is corrupt (a code leads nowhere)"); };

  while (produced < limit && bit < totalBits) {
    if (dataStart + bit / 8 >= nextProgressByte) {
      // Looked at every 10000th container byte.
      Report(static_cast<int16_t>(static_cast<double>(nextProgressByte) / static_cast<double>(m) * 89));
      nextProgressByte += 10000;
      continue;
    }
    if (bit + 64 <= totalBits && produced + 10 <= limit) {
      // One load gives at least 57 bits: five windows of up to 11 bits each, each
      // storing two bytes (the second is overwritten when the window held one code).
      uint64_t window;
      std::memcpy(&window, data + bit / 8, 8);
      window >>= bit % 8;
      unsigned used = 0;
      bool slow = false;
      for (int k = 0; k < 5; ++k) {
        const Entry& entry = lookup[(window >> used) & kLookupMask];
        if (entry.count == 0) {
          slow = true;
          break;
        }
        o[produced] = entry.value;
        o[produced + 1] = entry.value2;
        produced += entry.count;
        used += entry.used2;
      }
      bit += used;
      if (!slow) continue;
    }
    int at = 0;
    if (totalBits - bit >= kLookupBits) {
      const size_t byte = bit / 8;
      uint32_t window = 0;
      if (byte + 4 <= dataBytes) {
        std::memcpy(&window, data + byte, 4);
      } else {
        for (size_t i = byte; i < dataBytes; ++i) window |= uint32_t{data[i]} << (8 * (i - byte));
      }
      const Entry entry = lookup[(window >> (bit % 8)) & kLookupMask];
      bit += entry.used;
      if (entry.kind == kOne || entry.kind == kTwo) {
        o[produced++] = entry.value;
        continue;
      }
      if (entry.kind == kMissingChild) return missingChild();
      at = entry.node;
    }
    // A code longer than the table's window, or the last few bits: one bit at a time.
    while (bit < totalBits) {  // the data may end inside a code
      const bool one = ((data[bit / 8] >> (bit % 8)) & 1) != 0;
      const int16_t child = one ? nodes[at].right : nodes[at].left;
      if (child == -1) return missingChild();
      at = child;
      ++bit;
      if (nodes[at].value >= 0) {
        o[produced++] = static_cast<uint8_t>(nodes[at].value);
        break;
      }
    }
  }
  out.resize(produced);

  uint8_t checksum = 0;
  const size_t count = out.size();
  for (size_t start = 0; start < count; start += 10000) {
    Report(static_cast<int16_t>(static_cast<double>(start) / static_cast<double>(count) * 11 + 89));
    const size_t end = std::min(count, start + 10000);
    for (size_t i = start; i < end; ++i) checksum ^= out[i];
  }
  if (checksum != storedChecksum) {
    return base::Error::Custom(std::string(kChecksumOrigin), std::string(kChecksumText));
  }
  if (count != target) {
    return DecodeFailure("The data is corrupt (the content is shorter than its stored length)");
  }
  buffer = std::move(out);
  ReportFinal();
  return {};
}

namespace {

// A destination must be absent or a regular file (a link to one counts as one).
base::Expected<void> CheckDestination(platform::Files& files, std::string_view destination) {
  if (files.Exists(destination) && !files.FileSize(destination)) {
    return base::Error::Custom(std::string(destination), std::string(kNotRegularText));
  }
  return {};
}

}  // namespace

base::Expected<bool> ClsHuffman::EncodeFile(platform::Files& files, std::string_view source,
                                            std::string_view destination) {
  if (!files.Exists(source) || files.IsDirectory(source)) return false;
  if (const auto size = files.FileSize(source); size && !FitsInContainer(*size)) {
    return base::Error::Custom(std::string(source), std::string(kTooLargeText));
  }
  if (auto checked = CheckDestination(files, destination); !checked) return checked.error();
  auto content = files.ReadAll(source);
  if (!content) return content.error();
  if (content->empty()) return false;
  // It may have grown since its size was asked.
  if (!FitsInContainer(content->size())) return base::Error::Custom(std::string(source), std::string(kTooLargeText));
  EncodeByte(*content, content->size());
  if (auto written = files.WriteAllAtomic(destination, *content); !written) return written.error();
  return true;
}

base::Expected<bool> ClsHuffman::DecodeFile(platform::Files& files, std::string_view source,
                                            std::string_view destination) {
  if (!files.Exists(source) || files.IsDirectory(source)) return false;
  if (auto checked = CheckDestination(files, destination); !checked) return checked.error();
  auto content = files.ReadAll(source);
  if (!content) return content.error();
  if (content->empty()) return false;
  if (auto decoded = DecodeByte(*content, content->size()); !decoded) return decoded.error();
  if (auto written = files.WriteAllAtomic(destination, *content); !written) return written.error();
  return true;
}

}  // namespace quarantine
