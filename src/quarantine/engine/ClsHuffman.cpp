// Container coding. The layout, the bit order and the tree rules are fixed to the
// byte: containers written by earlier versions must stay readable, and decoding a
// container and encoding the result again reproduces it exactly.
#include "quarantine/engine/ClsHuffman.h"

#include "quarantine/engine/HuffmanCode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace quarantine {
namespace {

using namespace huffman;

// Progress: the share of the bar each phase takes, and how often a phase reports.
constexpr double kCountShare = 7;      // encode: counting the byte values, 0 to 7
constexpr double kChecksumShare = 5;   // encode: the checksum, 7 to 12
constexpr double kPayloadShare = 88;   // encode: coding the content, 12 to 100
constexpr double kDecodeShare = 89;    // decode: the payload, 0 to 89
constexpr double kVerifyShare = 11;    // decode: the checksum, 89 to 100
constexpr size_t kCountStride = 1000;  // content bytes between reports while counting
constexpr size_t kStride = 10000;      // bytes between reports in the other phases

int16_t Percent(size_t done, size_t total, double from, double share) {
  return static_cast<int16_t>(static_cast<double>(done) / static_cast<double>(total) * share + from);
}

base::Error DecodeFailure(std::string text) { return base::Error::Custom(std::string(kDecodeOrigin), std::move(text)); }

uint32_t ReadLe(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

void PutLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// --- encoding

// The stored form: the identification, then the content as it is.
std::vector<uint8_t> StoredContainer(const uint8_t* in, size_t n) {
  std::vector<uint8_t> stored;
  stored.reserve(n + kIdentificationSize);
  stored.assign(std::begin(kStoredIdentification), std::end(kStoredIdentification));
  stored.insert(stored.end(), in, in + n);
  return stored;
}

template <class Report>
std::array<uint64_t, 256> CountValues(const uint8_t* in, size_t n, Report&& report) {
  // Four interleaved counters keep the counting loop from stalling on repeats.
  std::array<std::array<uint64_t, 256>, 4> partial{};
  for (size_t start = 0; start < n; start += kCountStride) {
    report(Percent(start, n, 0, kCountShare));
    const size_t end = std::min(n, start + kCountStride);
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
  for (int v = 0; v < 256; ++v) frequency[v] = partial[0][v] + partial[1][v] + partial[2][v] + partial[3][v];
  return frequency;
}

// The codes of the values that occur; gives how many occur (the table's entries).
int CodesFor(const std::array<uint64_t, 256>& frequency, CodeTable& codes) {
  Tree nodes{};
  int leaves = 0;
  for (int v = 0; v < 256; ++v) {
    if (frequency[v] == 0) continue;
    nodes[leaves].value = static_cast<int16_t>(v);
    // Weights are 32-bit in the format's tree; the lengths a container holds keep them in range.
    nodes[leaves].weight = static_cast<int32_t>(frequency[v]);
    ++leaves;
  }
  AssignCodes(nodes, BuildTree(nodes, leaves), codes);
  return leaves;
}

template <class Report>
uint8_t XorOf(const uint8_t* in, size_t n, double from, double share, Report&& report) {
  uint8_t checksum = 0;
  for (size_t start = 0; start < n; start += kStride) {
    report(Percent(start, n, from, share));
    const size_t end = std::min(n, start + kStride);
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
  return checksum;
}

// Writes the header, the code table and the codes' bits at `out`; gives where the
// payload starts.
uint8_t* WriteHeader(uint8_t* out, uint8_t checksum, size_t n, int leaves, const std::array<uint64_t, 256>& frequency,
                     const CodeTable& codes) {
  std::memcpy(out, kCodedIdentification, kIdentificationSize);
  out[kChecksumAt] = checksum;
  PutLe(out + kLengthAt, static_cast<uint32_t>(n), 4);
  PutLe(out + kTableCountAt, static_cast<uint32_t>(leaves), 2);
  uint8_t* entry = out + kFixedHeaderSize;
  for (int v = 0; v < 256; ++v) {
    if (frequency[v] == 0) continue;
    entry[0] = static_cast<uint8_t>(v);
    entry[1] = codes[v].count;
    entry += kTableEntrySize;
  }
  BitWriter tree(entry);
  for (int v = 0; v < 256; ++v) {
    if (frequency[v] != 0) tree.Write(codes[v]);
  }
  return tree.Flush();
}

template <class Report>
void WritePayload(uint8_t* out, const uint8_t* in, size_t n, const CodeTable& codes, Report&& report) {
  BitWriter payload(out);
  for (size_t start = 0; start < n; start += kStride) {
    report(Percent(start, n, kCountShare + kChecksumShare, kPayloadShare));
    const size_t end = std::min(n, start + kStride);
    for (size_t i = start; i < end; ++i) payload.Write(codes[in[i]]);
  }
  payload.Flush();
}

// --- decoding

struct CodedHeader {
  uint8_t checksum = 0;
  size_t length = 0;
  size_t tableEnd = 0;  // where the codes' bits start
};

base::Expected<CodedHeader> ReadCodedHeader(const uint8_t* in, size_t m) {
  if (m < kFixedHeaderSize) return DecodeFailure("The data is corrupt (the header is cut short)");
  const auto length = static_cast<int32_t>(ReadLe(in + kLengthAt, 4));
  const auto tableCount = static_cast<int16_t>(ReadLe(in + kTableCountAt, 2));
  if (length < 0) return DecodeFailure("The data is corrupt (negative content length)");
  CodedHeader header{in[kChecksumAt], static_cast<size_t>(length), 0};
  if (length == 0) return header;
  if (tableCount < 1 || tableCount > 256) {
    return DecodeFailure("The data is corrupt (the code table size is out of range)");
  }
  header.tableEnd = kFixedHeaderSize + kTableEntrySize * static_cast<size_t>(tableCount);
  if (header.tableEnd > m) return DecodeFailure("The data is corrupt (the code table is cut short)");
  return header;
}

// The codes, in increasing order of value, from the table's lengths and the codes'
// bits; gives where the payload starts.
base::Expected<size_t> ReadCodes(const uint8_t* in, size_t m, size_t tableEnd, CodeTable& codes) {
  std::array<int, 256> lengths{};
  for (size_t e = kFixedHeaderSize; e < tableEnd; e += kTableEntrySize) lengths[in[e]] = in[e + 1];
  size_t bitPos = 0;
  for (int v = 0; v < 256; ++v) {
    for (int k = 0; k < lengths[v]; ++k, ++bitPos) {
      const size_t at = tableEnd + bitPos / 8;
      if (at >= m) return DecodeFailure("The data is corrupt (the code tree is cut short)");
      codes[v].Append(((in[at] >> (bitPos % 8)) & 1) != 0);
    }
  }
  return tableEnd + (bitPos + 7) / 8;
}

base::Expected<void> RebuildTree(const CodeTable& codes, Tree& nodes) {
  int nodeCount = 1;
  for (int v = 0; v < 256; ++v) {
    int at = 0;
    for (int k = 0; k < codes[v].count; ++k) {
      int16_t& child = codes[v].At(k) ? nodes[at].right : nodes[at].left;
      if (child == -1) {
        if (nodeCount >= kMaxNodes) return DecodeFailure("The data is corrupt (the code tree is too large)");
        child = static_cast<int16_t>(nodeCount++);
      }
      at = child;
    }
    if (codes[v].count != 0) nodes[at].value = static_cast<int16_t>(v);
  }
  return {};
}

// Table decoding: for every 11-bit window the walk from the root is precomputed,
// ending at a value, at a missing child, or at an inner node after 11 bits. When the
// first code leaves room, the window's second code is decoded too: short codes (text)
// then cost half a lookup each.
constexpr int kLookupBits = 11;
constexpr uint64_t kLookupMask = (uint64_t{1} << kLookupBits) - 1;
enum : uint8_t { kOne, kTwo, kMissingChild, kLonger };
struct LookupEntry {
  uint8_t value;   // the first decoded byte (kOne, kTwo)
  uint8_t value2;  // the second (kTwo)
  uint8_t used;    // bits of the first code, or of the walk so far
  uint8_t used2;   // bits of both codes (kTwo), of the first (kOne)
  uint8_t count;   // bytes decoded: 1 or 2, 0 when the walk goes on or fails
  uint8_t kind;
  int16_t node;  // where the walk stands (kLonger)
};
using Lookup = std::array<LookupEntry, size_t{1} << kLookupBits>;

// Walks from the root over bits first..kLookupBits-1 of index; returns the node with a
// value, -1 for a missing child, or -2 - node when the bits run out first.
int WalkWindow(const Tree& nodes, size_t index, int first, int& used) {
  int at = 0;
  for (int k = first; k < kLookupBits; ++k) {
    const int16_t child = ((index >> k) & 1) ? nodes[at].right : nodes[at].left;
    used = k - first + 1;
    if (child == -1) return -1;
    at = child;
    if (nodes[at].value >= 0) return at;
  }
  return -2 - at;
}

void BuildLookup(const Tree& nodes, Lookup& lookup) {
  for (size_t index = 0; index < lookup.size(); ++index) {
    int used = 0;
    const int end = WalkWindow(nodes, index, 0, used);
    LookupEntry entry{0, 0, static_cast<uint8_t>(used), 0, 0, kLonger, 0};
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
      const int second = used < kLookupBits ? WalkWindow(nodes, index, used, used2) : -1;
      if (second >= 0) {
        entry.kind = kTwo;
        entry.count = 2;
        entry.value2 = static_cast<uint8_t>(nodes[second].value);
        entry.used2 = static_cast<uint8_t>(used + used2);
      }
    }
    lookup[index] = entry;
  }
}

// Decodes at most `limit` bytes from the payload, container[dataStart, m), into `o`
// (which has 10 spare bytes past `limit`); gives how many it decoded. `reportAt(byte)`
// is told each 10000th container byte as decoding reaches it.
template <class Report>
base::Expected<size_t> DecodePayload(const Tree& nodes, const Lookup& lookup, const uint8_t* container,
                                     size_t dataStart, size_t m, size_t limit, uint8_t* o, Report&& reportAt) {
  const uint8_t* const data = container + dataStart;
  const size_t dataBytes = m - dataStart;
  const size_t totalBits = dataBytes * 8;
  size_t produced = 0;
  size_t nextReport = 0;  // container byte
  size_t bit = 0;         // position in the payload's bits
  auto missingChild = [] { return DecodeFailure("The data is corrupt (a code leads nowhere)"); };

  while (produced < limit && bit < totalBits) {
    if (dataStart + bit / 8 >= nextReport) {
      reportAt(nextReport);
      nextReport += kStride;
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
        const LookupEntry& entry = lookup[(window >> used) & kLookupMask];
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
      const LookupEntry entry = lookup[(window >> (bit % 8)) & kLookupMask];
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
  return produced;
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
  const size_t n = std::min(length, buffer.size());
  const uint8_t* in = buffer.data();
  auto report = [this](int16_t percent) { Report(percent); };
  if (n == 0 || !FitsInContainer(n)) {
    buffer = StoredContainer(in, n);
    return;
  }

  const std::array<uint64_t, 256> frequency = CountValues(in, n, report);
  CodeTable codes{};
  const int leaves = CodesFor(frequency, codes);
  uint64_t payloadBits = 0;
  uint64_t treeBits = 0;
  for (int v = 0; v < 256; ++v) {
    payloadBits += frequency[v] * codes[v].count;
    treeBits += codes[v].count;
  }
  const uint64_t payloadBytes = (payloadBits + 7) / 8;
  if (payloadBytes == 0 || payloadBytes > n) {
    buffer = StoredContainer(in, n);
    return;
  }
  const uint8_t checksum = XorOf(in, n, kCountShare, kChecksumShare, report);

  const size_t headerSize = kFixedHeaderSize + kTableEntrySize * static_cast<size_t>(leaves) + (treeBits + 7) / 8;
  std::vector<uint8_t> out(headerSize + payloadBytes);
  uint8_t* const payload = WriteHeader(out.data(), checksum, n, leaves, frequency, codes);
  WritePayload(payload, in, n, codes, report);
  buffer = std::move(out);
  ReportFinal();
}

base::Expected<void> ClsHuffman::DecodeByte(std::vector<uint8_t>& buffer, size_t length) {
  lastSent_ = 0;
  const size_t m = std::min(length, buffer.size());
  const uint8_t* in = buffer.data();

  // Containers written by the program always carry the identification; anything
  // else is rejected before a single header field is trusted.
  const bool stored = m >= kIdentificationSize && std::equal(in, in + kIdentificationSize, kStoredIdentification);
  const bool coded = m >= kIdentificationSize && std::equal(in, in + kIdentificationSize, kCodedIdentification);
  if (!stored && !coded) return base::Error::Custom(std::string(kDecodeOrigin), std::string(kIdentificationText));
  if (stored) {
    buffer.erase(buffer.begin(), buffer.begin() + kIdentificationSize);
    buffer.resize(m - kIdentificationSize);
    return {};
  }
  const auto header = ReadCodedHeader(in, m);
  if (!header) return header.error();
  if (header->length == 0) {
    // A coded container of nothing: the content is empty.
    buffer.clear();
    ReportFinal();
    return {};
  }
  CodeTable codes{};
  const auto dataStart = ReadCodes(in, m, header->tableEnd, codes);
  if (!dataStart) return dataStart.error();
  Tree nodes{};
  if (auto rebuilt = RebuildTree(codes, nodes); !rebuilt) return rebuilt.error();
  Lookup lookup;
  BuildLookup(nodes, lookup);

  // Each decoded byte takes at least one data bit, which bounds the output by the
  // container's size whatever length the header claims.
  const size_t dataBytes = m - *dataStart;
  const auto limit = static_cast<size_t>(std::min<uint64_t>(header->length, uint64_t{dataBytes} * 8));
  // Ten spare bytes: the fast loop stores two bytes per window without checking.
  std::vector<uint8_t> out(limit + 10);
  const auto produced = DecodePayload(nodes, lookup, in, *dataStart, m, limit, out.data(),
                                      [&](size_t byte) { Report(Percent(byte, m, 0, kDecodeShare)); });
  if (!produced) return produced.error();
  out.resize(*produced);

  const uint8_t checksum =
      XorOf(out.data(), out.size(), kDecodeShare, kVerifyShare, [this](int16_t percent) { Report(percent); });
  if (checksum != header->checksum) {
    return base::Error::Custom(std::string(kChecksumOrigin), std::string(kChecksumText));
  }
  if (out.size() != header->length) {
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
