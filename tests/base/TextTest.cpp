// Conversions between UTF-8, code page 936 and UTF-16: the same results on every platform.
#include "base/Text.h"

#include <gtest/gtest.h>

namespace {

using base::text::Cp936ToUtf8;
using base::text::Cp936ToUtf8Lossy;
using base::text::Utf8ToCp936;
using base::text::Utf8ToCp936Replacing;

// Literal byte strings pin the conversions between the three encodings, so no result depends on
// the machine's locale. The strict converters return a result that must be tested with ok() before
// it is read, while the lossy and replacing ones return a plain string with substitutes in it. The
// cases run from round trips to characters and bytes that have no counterpart.
struct Cp936Case {
  const char* utf8;
  const char* cp936;
};

TEST(Cp936, RoundTripsTheProgramsTexts) {
  const Cp936Case cases[] = {
      {"", ""},
      {"Trojan.Agent.X1", "Trojan.Agent.X1"},
      {"扫描", "\xC9\xA8\xC3\xE8"},
      {"病毒", "\xB2\xA1\xB6\xBE"},
      {"Kestrix已经在您的计算机上运行！",
       "Kestrix\xD2\xD1\xBE\xAD\xD4\xDA\xC4\xFA\xB5\xC4\xBC\xC6\xCB\xE3\xBB\xFA\xC9\xCF\xD4\xCB\xD0\xD0\xA3\xA1"},
      {"宋体", "\xCB\xCE\xCC\xE5"},
      {"€", "\x80"},
  };
  for (const auto& c : cases) {
    // Both directions are compared with the literals, not only with each other, so two errors that
    // cancel out would still show.
    auto bytes = Utf8ToCp936(c.utf8);
    ASSERT_TRUE(bytes.ok()) << c.utf8;
    EXPECT_EQ(*bytes, c.cp936) << c.utf8;
    auto back = Cp936ToUtf8(c.cp936);
    ASSERT_TRUE(back.ok()) << c.utf8;
    EXPECT_EQ(*back, c.utf8);
  }
}

TEST(Cp936, CharactersOutsideTheCodePageAreErrorsNotQuestionMarks) {
  for (const char* text : {"ü😀", "😀", "a\xE0\xB8\x81" /* Thai */, "\xD5\x80" /* Armenian */}) {
    auto bytes = Utf8ToCp936(text);
    EXPECT_FALSE(bytes.ok()) << text;
  }
  EXPECT_FALSE(Utf8ToCp936("\xFF\xFE").ok()) << "invalid UTF-8";
  // The emoji takes four bytes in UTF-8 but becomes one question mark: replacement works by
  // character, not by byte.
  EXPECT_EQ(Utf8ToCp936Replacing("a😀b扫"), "a?b\xC9\xA8");
}

TEST(Cp936, InvalidBytesFailStrictlyAndBecomeReplacementsLossily) {
  EXPECT_FALSE(Cp936ToUtf8("\xC9").ok()) << "a lead byte cut short";
  EXPECT_EQ(Cp936ToUtf8Lossy("a\xC9"), "a\xEF\xBF\xBD");
  EXPECT_EQ(Cp936ToUtf8Lossy("\xC9\xA8x"), "扫x");
}

TEST(Utf16, RoundTripsIncludingSupplementaryCharacters) {
  const std::string texts[] = {"", "abc", "扫描病毒", "ü😀", "C:\\Temp\\ü😀.exe"};
  for (const auto& text : texts) {
    auto wide = base::text::Utf8ToUtf16(text);
    ASSERT_TRUE(wide.ok());
    auto back = base::text::Utf16ToUtf8(*wide);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, text);
  }
  // A character above U+FFFF takes a surrogate pair, hence two units for one character.
  EXPECT_EQ(base::text::Utf8ToUtf16("😀")->size(), 2u);
  EXPECT_EQ(*base::text::Utf8ToUtf16("扫"), std::u16string(u"\u626B"));
}

TEST(Utf16, InvalidInputIsAnErrorOrAReplacement) {
  EXPECT_FALSE(base::text::Utf8ToUtf16("\xC0\xAF").ok()) << "overlong form";
  EXPECT_FALSE(base::text::Utf8ToUtf16("\xED\xA0\x80").ok()) << "encoded surrogate";
  // A high surrogate with no low one after it. The lossy form replaces just that unit and keeps
  // the letter behind it.
  const std::u16string lone(1, static_cast<char16_t>(0xD800));
  EXPECT_FALSE(base::text::Utf16ToUtf8(lone).ok());
  EXPECT_EQ(base::text::Utf16ToUtf8Lossy(lone + u"a"),
            "\xEF\xBF\xBD"
            "a");
}

TEST(AsciiCase, LeavesOtherCharactersAlone) {
  EXPECT_EQ(base::text::AsciiLower("ABC.Zeq 扫"), "abc.zeq 扫");
  EXPECT_EQ(base::text::AsciiUpper("abc.zeq"), "ABC.ZEQ");
}

}  // namespace
