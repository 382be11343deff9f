// The container format, byte for byte, and a decoder that is safe on any input.
#include "quarantine/engine/ClsHuffman.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using quarantine::ClsHuffman;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Encode(Bytes input) {
  ClsHuffman huffman;
  huffman.EncodeByte(input, input.size());
  return input;
}

base::Expected<Bytes> Decode(Bytes container) {
  ClsHuffman huffman;
  auto result = huffman.DecodeByte(container, container.size());
  if (!result) return result.error();
  return container;
}

TEST(ClsHuffmanEncode, WorkedExamples) {
  const std::pair<const char*, Bytes> cases[] = {
      {"abab", {0x48, 0x45, 0x33, 0x0D, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x61, 0x01, 0x62, 0x01, 0x02, 0x0A}},
      {"abc",
       {0x48, 0x45, 0x33, 0x0D, 0x60, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x61, 0x02, 0x62, 0x02, 0x63, 0x01, 0x0D,
        0x0D}},
      {"aaaa", {0x48, 0x45, 0x30, 0x0D, 0x61, 0x61, 0x61, 0x61}},
      {"", {0x48, 0x45, 0x30, 0x0D}},
  };
  for (const auto& [input, container] : cases) {
    EXPECT_EQ(Encode(Of(input)), container) << input;
    auto decoded = Decode(container);
    ASSERT_TRUE(decoded.ok()) << input;
    EXPECT_EQ(*decoded, Of(input));
  }
}

TEST(ClsHuffmanEncode, CompressedUpToAPayloadOfExactlyNBytesStoredForOneValue) {
  // Every value once: 256 codes of 8 bits give a payload of exactly n bytes -> compressed.
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  const Bytes coded = Encode(all);
  ASSERT_EQ(coded[2], 0x33);
  EXPECT_EQ(coded[9], 0x00);
  EXPECT_EQ(coded[10], 0x01) << "N = 256 is written 00 01";
  EXPECT_EQ(coded.size(), 11u + 512 + 256 + 256);

  // 5 values of weight 1: codes of 3, 3, 2, 2, 2 bits, 12 bits in 2 bytes.
  const Bytes five = Encode({0, 1, 2, 3, 4});
  ASSERT_EQ(five[2], 0x33);
  EXPECT_EQ(Bytes(five.begin() + 11, five.begin() + 21), (Bytes{0, 3, 1, 3, 2, 2, 3, 2, 4, 2}));

  // A single distinct value of any length is stored.
  const Bytes single = Encode(Bytes(1000, 0x42));
  ASSERT_EQ(single.size(), 1004u);
  EXPECT_EQ(Bytes(single.begin(), single.begin() + 4), (Bytes{0x48, 0x45, 0x30, 0x0D}));
}

TEST(ClsHuffmanEncode, TieBreakingFollowsNodeOrder) {
  // Weights a:2 b:1 c:1. Candidates start as a and b; c (1 < 2, not < 1) replaces
  // a, so the first join is c (left) with b (right); then a (left) joins that node.
  const Bytes coded = Encode(Of("aabc"));
  // Codes: a = 0, b = 11, c = 10. Table: 61 01, 62 02, 63 02.
  const Bytes expected = {0x48, 0x45, 0x33, 0x0D, 'a' ^ 'a' ^ 'b' ^ 'c', 4, 0, 0, 0, 3, 0, 0x61, 0x01, 0x62, 0x02, 0x63,
                          0x02,
                          // tree bits: 0 | 1 1 | 1 0  -> bits 0..4 = 0,1,1,1,0 -> 0x0E
                          0x0E,
                          // data: a a b c -> 0 0 1 1 1 0 -> 0x1C
                          0x1C};
  EXPECT_EQ(coded, expected);
}

TEST(ClsHuffmanRoundTrip, DecodeThenEncodeReproducesTheContainer) {
  std::mt19937 random(7);
  std::vector<Bytes> inputs;
  inputs.push_back(Of("The quick brown fox jumps over the lazy dog"));
  for (size_t size : {2u, 3u, 100u, 4096u, 100000u}) {
    Bytes text(size);
    for (auto& b : text) b = static_cast<uint8_t>("etaoin shrdlu"[random() % 13]);
    inputs.push_back(text);
    Bytes noise(size);
    for (auto& b : noise) b = static_cast<uint8_t>(random());
    inputs.push_back(noise);
  }
  // Fibonacci-like weights give long codes (23 bits here), past the decoder's table.
  Bytes deep;
  uint64_t a = 1, b = 1;
  for (int v = 0; v < 24; ++v) {
    deep.insert(deep.end(), a, static_cast<uint8_t>(v));
    const uint64_t next = a + b;
    a = b;
    b = next;
  }
  std::shuffle(deep.begin(), deep.end(), random);
  inputs.push_back(deep);

  for (const Bytes& input : inputs) {
    const Bytes container = Encode(input);
    auto decoded = Decode(container);
    ASSERT_TRUE(decoded.ok()) << input.size() << ": " << decoded.error().text;
    ASSERT_EQ(*decoded, input);
    EXPECT_EQ(Encode(*decoded), container);
  }
}

// Codes longer than 32 bits need a content whose value counts grow as Fibonacci's
// numbers: 34 values, 15 MB. They take the writer's and the decoder's long-code paths;
// a container written with them must still decode to its content.
TEST(ClsHuffmanRoundTrip, CodesLongerThan32BitsSurvive) {
  Bytes deep;
  uint64_t a = 1, b = 1;
  for (int v = 0; v < 34; ++v) {
    deep.insert(deep.end(), a, static_cast<uint8_t>(v));
    const uint64_t next = a + b;
    a = b;
    b = next;
  }
  const Bytes container = Encode(deep);
  ASSERT_EQ(container[2], 0x33);
  int longest = 0;
  for (size_t e = 11; e < 11 + 2 * 34; e += 2) longest = std::max<int>(longest, container[e + 1]);
  EXPECT_GT(longest, 32);
  auto decoded = Decode(container);
  ASSERT_TRUE(decoded.ok()) << decoded.error().text;
  EXPECT_TRUE(*decoded == deep);
  EXPECT_TRUE(Encode(*decoded) == container);
}

TEST(ClsHuffmanDecode, MalformedContainersFailWithTheirOriginAndText) {
  const Bytes good = Encode(Of("hello, hello, hello world"));
  struct Case {
    const char* what;
    Bytes container;
    std::string origin;
    std::string textStart;
  };
  Bytes badId = good;
  badId[2] = '7';
  Bytes noId = good;
  noId[0] = 'X';
  Bytes badChecksum = good;
  badChecksum[4] ^= 1;
  Bytes truncated(good.begin(), good.end() - 2);
  Bytes shortHeader(good.begin(), good.begin() + 8);
  Bytes cutTable(good.begin(), good.begin() + 13);
  Bytes bigTable = good;
  bigTable[9] = 0x01;
  bigTable[10] = 0x02;  // N = 513
  Bytes negativeLength = good;
  negativeLength[8] = 0x80;

  const std::string decodeOrigin(quarantine::kDecodeOrigin);
  const Case cases[] = {
      {"identification byte 2", badId, decodeOrigin, std::string(quarantine::kIdentificationText)},
      {"no identification", noId, decodeOrigin, std::string(quarantine::kIdentificationText)},
      {"too short to identify", Bytes{0x48, 0x45}, decodeOrigin, std::string(quarantine::kIdentificationText)},
      {"checksum", badChecksum, std::string(quarantine::kChecksumOrigin), std::string(quarantine::kChecksumText)},
      {"header cut", shortHeader, decodeOrigin, "The data is corrupt"},
      {"table cut", cutTable, decodeOrigin, "The data is corrupt"},
      {"table size", bigTable, decodeOrigin, "The data is corrupt"},
      {"negative length", negativeLength, decodeOrigin, "The data is corrupt"},
  };
  for (const Case& c : cases) {
    Bytes buffer = c.container;
    ClsHuffman huffman;
    auto result = huffman.DecodeByte(buffer, buffer.size());
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error().origin, c.origin) << c.what;
    EXPECT_EQ(result.error().text.rfind(c.textStart, 0), 0u) << c.what << ": " << result.error().text;
    EXPECT_EQ(buffer, c.container) << c.what << ": the buffer is left as it was";
  }

  // Truncated data bits: fewer bytes than the stored length is never a success.
  EXPECT_FALSE(Decode(truncated).ok());
}

TEST(ClsHuffmanDecode, CodesThatLeadNowhereFail) {
  // One value with a 2-bit code "00": the data bits "1..." meet a missing right child.
  const Bytes container = {0x48, 0x45, 0x33, 0x0D, 0x41, 1, 0, 0, 0, 1, 0, 0x41, 0x02, 0x00, 0xFF};
  auto result = Decode(container);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().origin, quarantine::kDecodeOrigin);
}

TEST(ClsHuffmanDecode, HugeClaimedLengthsDoNotAllocate) {
  // Claims 2^31 - 1 bytes with three data bytes: decodes what is there, then fails.
  Bytes container = Encode(Of("abcabcabcabc"));
  container[5] = 0xFF;
  container[6] = 0xFF;
  container[7] = 0xFF;
  container[8] = 0x7F;
  EXPECT_FALSE(Decode(container).ok());
}

TEST(ClsHuffmanDecode, StoredFormIsTheBytesAfterTheHeader) {
  auto decoded = Decode({0x48, 0x45, 0x30, 0x0D, 1, 2, 3});
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(*decoded, (Bytes{1, 2, 3}));
  auto empty = Decode({0x48, 0x45, 0x30, 0x0D});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

TEST(ClsHuffmanProgress, RisesToOneHundredOnceForCodedContent) {
  Bytes input(250000);
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>("abcdefgh"[i * 7 % 8] + (i % 3));
  std::vector<int16_t> seen;
  ClsHuffman huffman;
  huffman.Progress = [&](int16_t p) { seen.push_back(p); };
  Bytes buffer = input;
  huffman.EncodeByte(buffer, buffer.size());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]) << "only changes are raised";
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

  seen.clear();
  ASSERT_TRUE(huffman.DecodeByte(buffer, buffer.size()).ok());
  EXPECT_EQ(buffer, input);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 100), 1);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(ClsHuffmanSize, ContentLengthsFitTheSignedThirtyTwoBitField) {
  struct Case {
    uint64_t length;
    bool fits;
  };
  // 2^32 + 5 would read back as 5 from a 32-bit field, 2^31 as a negative length.
  const Case cases[] = {{0, true},           {1, true},           {0x7FFFFFFF, true},
                        {0x80000000, false}, {0xFFFFFFFF, false}, {0x100000005, false},
                        {UINT64_MAX, false}};
  for (const Case& c : cases) EXPECT_EQ(quarantine::FitsInContainer(c.length), c.fits) << c.length;
}

}  // namespace
