// The bit order of the container's code bits: every code, whatever its length and
// wherever it starts in a byte, reads back bit for bit.
#include "quarantine/engine/HuffmanCode.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using quarantine::huffman::BitSequence;
using quarantine::huffman::BitWriter;

BitSequence Pattern(int length, unsigned seed) {
  BitSequence code;
  for (int i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The last bit set: a lost top bit shows.
    code.Append(i == length - 1 || ((seed >> 16) & 1) != 0);
  }
  return code;
}

TEST(HuffmanBitWriter, CodesOfEveryLengthReadBackAtEveryStartingBit) {
  for (const int length : {1, 7, 31, 32, 33, 34, 47, 56, 57, 63, 64, 65, 100, 255}) {
    for (int lead = 0; lead < 40; ++lead) {
      const BitSequence first = Pattern(lead, 1);
      const BitSequence second = Pattern(length, static_cast<unsigned>(length));
      std::vector<uint8_t> out((lead + length + 7) / 8);
      BitWriter writer(out.data());
      writer.Write(first);
      writer.Write(second);
      ASSERT_EQ(writer.Flush(), out.data() + out.size()) << lead << "+" << length;
      auto bitAt = [&](int i) { return ((out[i / 8] >> (i % 8)) & 1) != 0; };
      for (int i = 0; i < lead; ++i) ASSERT_EQ(bitAt(i), first.At(i)) << "lead " << lead << ", bit " << i;
      for (int i = 0; i < length; ++i)
        ASSERT_EQ(bitAt(lead + i), second.At(i)) << "lead " << lead << ", length " << length << ", bit " << i;
    }
  }
}

}  // namespace
