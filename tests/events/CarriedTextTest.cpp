// Texts that are not UTF-8 are carried escaped, never dropped, and give their bytes back.
#include "events/engine/CarriedText.h"

#include <gtest/gtest.h>

namespace events {
namespace {

TEST(CarriedTextTest, ValidUtf8IsCarriedAsItIsBackslashesAndControlsToo) {
  for (const std::string& text : {std::string(), std::string("C:\\Temp\\a.exe"), std::string("/tmp/中文 \"q\"\n\t\x1B"),
                                  std::string("\xF0\x9F\x98\x80"), std::string("a\0b", 3)}) {
    const CarriedText carried = CarryAsUtf8(text);
    EXPECT_FALSE(carried.escaped) << text;
    EXPECT_EQ(carried.text, text);
  }
}

TEST(CarriedTextTest, EveryByteOutsideAValidSequenceIsEscapedAndTheBytesComeBack) {
  const struct {
    std::string bytes;
    std::string carried;
  } cases[] = {
      {"/tmp/\xFF.exe", "/tmp/\\xFF.exe"},
      // Code page 936 bytes of 中 in a Linux name.
      {"/tmp/\xD6\xD0", "/tmp/\\xD6\\xD0"},
      // Backslashes are doubled once the text is escaped, so "\x" stays unambiguous.
      {"a\\xFF\\\x80", "a\\\\xFF\\\\\\x80"},
      // Overlong, surrogate, above U+10FFFF, cut short at the end.
      {"\xC0\xAF", "\\xC0\\xAF"},
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"ok\xE4\xB8", "ok\\xE4\\xB8"},
      // Valid characters beside the stray byte stay whole.
      {"\xE4\xB8\xAD\x80\xE4\xB8\xAD", "\xE4\xB8\xAD\\x80\xE4\xB8\xAD"},
  };
  for (const auto& c : cases) {
    const CarriedText carried = CarryAsUtf8(c.bytes);
    EXPECT_TRUE(carried.escaped) << c.carried;
    EXPECT_EQ(carried.text, c.carried);
    EXPECT_TRUE(IsValidUtf8(carried.text)) << c.carried;
    EXPECT_EQ(UnescapeCarried(carried.text), c.bytes) << c.carried;
  }
}

// For the logs, read as lines, a control character makes the text escaped too, so that
// a line break in a name cannot forge an entry; the bytes still come back.
TEST(CarriedTextTest, ForTheLogsControlCharactersAreEscapedAsWell) {
  const struct {
    std::string bytes;
    std::string carried;
  } cases[] = {
      {"a\nb", "a\\x0Ab"},
      {"C:\\a\tb\x7F", "C:\\\\a\\x09b\\x7F"},
      // C1 controls (U+0085 NEL, U+009B CSI) both of their bytes.
      {"x\xC2\x85y\xC2\x9B", "x\\xC2\\x85y\\xC2\\x9B"},
      {"\xFF\r", "\\xFF\\x0D"},
  };
  for (const auto& c : cases) {
    const CarriedText carried = CarryAsUtf8(c.bytes, Controls::Escape);
    EXPECT_TRUE(carried.escaped) << c.carried;
    EXPECT_EQ(carried.text, c.carried);
    EXPECT_EQ(UnescapeCarried(carried.text), c.bytes) << c.carried;
    // Kept for JSON, which quotes them itself.
    EXPECT_EQ(CarryAsUtf8(c.bytes).escaped, !IsValidUtf8(c.bytes)) << c.carried;
  }
  // U+00A0 and other characters past the C1 block stay as they are.
  EXPECT_EQ(CarryAsUtf8("C:\\a\xC2\xA0\xE4\xB8\xAD", Controls::Escape).text, "C:\\a\xC2\xA0\xE4\xB8\xAD");
}

TEST(CarriedTextTest, UnescapeRefusesTextsNotInTheEscapedForm) {
  for (const char* text : {"a\\", "a\\x", "a\\xF", "a\\xfg", "a\\n", "C:\\Temp"}) {
    EXPECT_EQ(UnescapeCarried(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace events
