// CRC-32 texts.
#include "signatures/engine/ClsCrc.h"

#include <gtest/gtest.h>

namespace {

// Pins the CRC-32 table, the checksum of texts and the hex form to fixed values. Entry 128 equals
// the reflected polynomial itself: its one set bit is shifted down seven times and brings in the
// polynomial on the eighth step.
TEST(ClsCrc, TableIsTheReflectedCrc32Table) {
  const signatures::clsCRC crc;
  EXPECT_EQ(crc.Crc32Table()[0], 0u);
  EXPECT_EQ(crc.Crc32Table()[1], 0x77073096u);
  EXPECT_EQ(crc.Crc32Table()[128], 0xEDB88320u);
  EXPECT_EQ(crc.Crc32Table()[255], 0x2D02EF8Du);
}

TEST(ClsCrc, StringChecksumTexts) {
  // The longest text is "65", the decimal code of 'A', written 24 times.
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "352441C2"},
      {"c", "6B9DF6F"},  // the value 06B9DF6F loses its leading zero
      {"", ""},          // empty in, empty out, not "0"
      {"000000000000000000000000", "17FFF7AB"},
      {"123456789", "CBF43926"},  // the standard check value
      {"656565656565656565656565656565656565656565656565", "260EC047"},
  };
  const signatures::clsCRC crc;
  for (const auto& [text, expected] : cases) EXPECT_EQ(crc.StringChecksum(text), expected) << text;
}

TEST(ClsCrc, HashesTheCodePage936BytesOfChineseText) {
  const signatures::clsCRC crc;
  // Two bytes stand for each character here, where UTF-8 would take three, so hashing the text
  // unconverted would give another value.
  const std::string gbk = "\xC9\xA8\xC3\xE8";  // 扫描
  EXPECT_EQ(crc.StringChecksum("扫描"),
            signatures::clsCRC::ToHex(crc.Checksum({reinterpret_cast<const uint8_t*>(gbk.data()), gbk.size()})));
}

TEST(ClsCrc, HexHasNoLeadingZeros) {
  // Zero keeps one digit, unlike the empty text above, which gives an empty result.
  EXPECT_EQ(signatures::clsCRC::ToHex(0), "0");
  EXPECT_EQ(signatures::clsCRC::ToHex(0xF), "F");
  EXPECT_EQ(signatures::clsCRC::ToHex(0x00ABCDEF), "ABCDEF");
  EXPECT_EQ(signatures::clsCRC::ToHex(0xFFFFFFFF), "FFFFFFFF");
}

}  // namespace
