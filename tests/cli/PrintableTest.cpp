// The escaping every line of kestrix-cli goes through: control characters and stray
// bytes become escapes, everything else stays as it is.
#include "cli/Printable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintableTest, ControlCharactersAndStrayBytesBecomeEscapes) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  const Case cases[] = {
      {"C:\\Tools\\病毒.exe", "C:\\Tools\\病毒.exe"},
      {"a\nCompanyName: forged", "a\\nCompanyName: forged"},
      {"cell\tforged\r", "cell\\tforged\\r"},
      {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07"},
      {"\x1b]0;title\x07\x1b[2J", "\\x1B]0;title\\x07\\x1B[2J"},
      {"del\x7f", "del\\x7F"},
      // C1 controls as UTF-8 characters: NEL and CSI.
      {"next\xc2\x85line\xc2\x9b"
       "31m",
       "next\\u0085line\\u009B31m"},
      // Not UTF-8: a lone CSI byte, a GBK name, a cut character, an overlong slash.
      {"\x9b"
       "31m",
       "\\x9B31m"},
      {"\xb2\xa1\xb6\xbe.exe", "\\xB2\\xA1\\xB6\\xBE.exe"},
      {"cut\xe7\x97", "cut\\xE7\\x97"},
      {"\xc0\xaf", "\\xC0\\xAF"},
      // The first character past the C1 block and the last of Unicode stay.
      {"\xc2\xa0\xf4\x8f\xbf\xbf", "\xc2\xa0\xf4\x8f\xbf\xbf"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::Printable(c.text), c.escaped) << ::testing::PrintToString(c.text);
    // Escaped text comes through a second pass unchanged, so a cell a command escaped
    // for its widths is shown as it was measured.
    EXPECT_EQ(cli::Printable(c.escaped), c.escaped) << ::testing::PrintToString(c.text);
  }
}

}  // namespace
