// The pieces of the container format that its writer and its reader share: the header
// layout, the code tree and its codes, and the bit order of the tree and the payload.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quarantine::huffman {

// Header: identification (4), checksum (1), content length (4, LE), table entries (2, LE),
// then one (value, code length) pair per entry, the codes' bits, and the payload.
inline constexpr uint8_t kStoredIdentification[4] = {0x48, 0x45, 0x30, 0x0D};  // "HE0" CR
inline constexpr uint8_t kCodedIdentification[4] = {0x48, 0x45, 0x33, 0x0D};   // "HE3" CR
inline constexpr size_t kIdentificationSize = 4;
inline constexpr size_t kChecksumAt = 4;
inline constexpr size_t kLengthAt = 5;
inline constexpr size_t kTableCountAt = 9;
inline constexpr size_t kFixedHeaderSize = 11;
inline constexpr size_t kTableEntrySize = 2;

/// 256 leaves and 255 inner nodes at most.
inline constexpr int kMaxNodes = 512;

struct Node {
  int16_t parent = -1;
  int16_t right = -1;
  int16_t left = -1;
  int16_t value = -1;
  int32_t weight = 0;
};
using Tree = std::array<Node, kMaxNodes>;

/// A code, root first: bit i of the code is bits[i / 64] >> (i % 64).
struct BitSequence {
  uint8_t count = 0;  // a length of 256 cannot occur: 256 leaves give depth 255 at most
  std::array<uint64_t, 4> bits{};
  void Append(bool bit) {
    if (bit) bits[count / 64] |= uint64_t{1} << (count % 64);
    ++count;
  }
  bool At(int i) const { return ((bits[i / 64] >> (i % 64)) & 1) != 0; }
};
using CodeTable = std::array<BitSequence, 256>;

/// Joins the two lightest parentless nodes of the first `leafCount` until one root is
/// left, choosing the pair exactly as the format requires: of equal weights the lower
/// index wins. Returns the root's index.
int BuildTree(Tree& nodes, int leafCount);

/// The code of every leaf's value, left = 0, walked left side first.
void AssignCodes(const Tree& nodes, int root, CodeTable& codes);

/// LSB-first bit writer into memory the caller sized to hold every byte the bits fill:
/// the first bit goes to bit 0 of the first byte.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* at) : at_(at) {}

  void Write(const BitSequence& code) {
    if (code.count <= 32) {
      // A code's bits past its length are zero.
      Put(code.bits[0], code.count);
      return;
    }
    for (int i = 0; i < code.count; i += 32) {
      const int n = code.count - i < 32 ? code.count - i : 32;
      Put((code.bits[i / 64] >> (i % 64)) & Mask(n), n);
    }
  }

  /// Completes a final partial byte with zero bits; gives the end of the bits written.
  uint8_t* Flush() {
    for (; used_ > 0; used_ = used_ > 8 ? used_ - 8 : 0, acc_ >>= 8) *at_++ = static_cast<uint8_t>(acc_);
    return at_;
  }

 private:
  static uint64_t Mask(int n) { return n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }
  // At most 31 pending bits and 32 new ones: the accumulator never overflows.
  void Put(uint64_t bits, int n) {
    acc_ |= bits << used_;
    used_ += n;
    if (used_ >= 32) {
      const auto word = static_cast<uint32_t>(acc_);
      at_[0] = static_cast<uint8_t>(word);
      at_[1] = static_cast<uint8_t>(word >> 8);
      at_[2] = static_cast<uint8_t>(word >> 16);
      at_[3] = static_cast<uint8_t>(word >> 24);
      at_ += 4;
      acc_ >>= 32;
      used_ -= 32;
    }
  }

  uint8_t* at_;
  uint64_t acc_ = 0;
  int used_ = 0;
};

}  // namespace quarantine::huffman
