// Format detection from the header page, whose settings block is masked.
#include "firewall/jet/JetHeader.h"

#include <array>
#include <cstring>
#include <vector>

#include "firewall/jet/JetErrors.h"

namespace jet {
namespace {

constexpr size_t kMaskOffset = 0x18;
constexpr size_t kMaskLengthJet3 = 126;
constexpr size_t kMaskLengthJet4 = 128;
constexpr size_t kCodePageOffset = 0x3C;
constexpr size_t kDatabaseKeyOffset = 0x3E;
constexpr size_t kVersionOffset = 0x14;

// The settings block is XOR-ed with the RC4 key stream of one fixed key, the same in
// every file; the stream is made here rather than kept as a table of magic bytes.
std::array<uint8_t, kMaskLengthJet4> HeaderMask() {
  const std::array<uint8_t, 4> key = {0xC7, 0xDA, 0x39, 0x6B};
  std::array<uint8_t, 256> state{};
  for (size_t i = 0; i < state.size(); ++i) state[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (size_t i = 0; i < state.size(); ++i) {
    j = static_cast<uint8_t>(j + state[i] + key[i % key.size()]);
    std::swap(state[i], state[j]);
  }
  std::array<uint8_t, kMaskLengthJet4> mask{};
  uint8_t a = 0;
  uint8_t b = 0;
  for (uint8_t& out : mask) {
    a = static_cast<uint8_t>(a + 1);
    b = static_cast<uint8_t>(b + state[a]);
    std::swap(state[a], state[b]);
    out = state[static_cast<uint8_t>(state[a] + state[b])];
  }
  return mask;
}

uint32_t HeaderWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

base::Expected<JetHeader> ReadJetHeader(ByteSource& source) {
  std::array<uint8_t, 0x100> page{};
  auto read = source.ReadAt(0, page);
  if (!read) return read.error();
  if (*read < page.size()) return Damaged("shorter than a header");
  static constexpr uint8_t kMagic[4] = {0x00, 0x01, 0x00, 0x00};
  if (std::memcmp(page.data(), kMagic, sizeof kMagic) != 0) return Damaged("no Jet signature");
  const bool jetName = std::memcmp(page.data() + 4, "Standard Jet DB", 16) == 0;
  const bool aceName = std::memcmp(page.data() + 4, "Standard ACE DB", 16) == 0;
  if (!jetName && !aceName) return Damaged("no Jet signature");

  JetHeader header;
  const uint32_t version = HeaderWord(page.data() + kVersionOffset);
  if (version == 0 && jetName) {
    header.version = Version::Jet3;
    header.pageSize = 2048;
  } else if (version >= 1 && version <= 5) {
    // Files of Access 2007 and later keep Jet 4's page layout.
    header.version = Version::Jet4;
    header.pageSize = 4096;
  } else {
    return Damaged("unknown format version");
  }

  const size_t maskLength = header.version == Version::Jet3 ? kMaskLengthJet3 : kMaskLengthJet4;
  const auto mask = HeaderMask();
  for (size_t i = 0; i < maskLength; ++i) page[kMaskOffset + i] ^= mask[i];
  header.codePage = static_cast<uint16_t>(page[kCodePageOffset] | page[kCodePageOffset + 1] << 8);
  // An encrypted file's pages are unreadable without the password's key.
  if (HeaderWord(page.data() + kDatabaseKeyOffset) != 0) return Damaged("encrypted");

  header.pageCount = source.Size() / header.pageSize;
  if (header.pageCount < 3) return Damaged("too short for a catalogue");
  return header;
}

}  // namespace jet
