// The lines of the hash lists that feeds publish: every form, and every kind of line
// that is refused.
#include "signatures/engine/HashListParser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::DigestKind;
using signatures::LineForm;
using signatures::LineProblem;

// Each shorter hash is the beginning of the longer ones, so the digits give no hint of the kind:
// the parser has to go by length, or by the tag where there is one.
const std::string kMd5 = "0123456789abcdef0123456789abcdef";
const std::string kSha1 = "0123456789abcdef0123456789abcdef01234567";
const std::string kSha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// No accepted line can have this size, since a minus sign is refused, so it is free to stand for
// no size.
constexpr int64_t kAny = -1;

// The defaults let rows for blank, comment and refused lines stop after the problem; the fields
// behind it are only compared for entries.
struct Case {
  std::string line;
  LineForm form;
  // Empty both for entries and for blank or comment lines, so the form is needed to tell these
  // apart.
  std::optional<LineProblem> problem;
  DigestKind kind = DigestKind::Sha256;
  int64_t size = kAny;  // as an entry gives it; kAny for `*` and forms without one
  std::string name;
};

std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// A refused line still reports the form it was taken for, so the form is checked on every row.
// Digits that are not hex win over a wrong length: "xyz" is NotHex, while "abcd", which is valid
// hex, is WrongLength. In the checksum form two blanks before * make the star the file's name, but
// one blank makes it the binary mark, and the name is then empty.
TEST(HashListParserTest, EveryFormAndEveryRefusedLine) {
  // Sizes go up to 9223372036854775807, the largest signed 64-bit value, and one more is too
  // large. 184467440737095516160 is ten times 2 to the power of 64 and would wrap round to 0 if
  // the digits were added up without an overflow check. After the name up to two numeric fields
  // are accepted, as in ":73:255"; a third one, or one that is not a number, is refused.
  const Case cases[] = {
      // Not entries.
      {"", LineForm::Blank, {}},
      {" \t ", LineForm::Blank, {}},
      {"# a comment: " + kSha256, LineForm::Comment, {}},
      {"   # an indented comment", LineForm::Comment, {}},
      // The scanner's .hsb and .hdb.
      {kSha256 + ":1234:Win.Test-1", LineForm::HashSizeName, {}, DigestKind::Sha256, 1234, "Win.Test-1"},
      {kSha1 + ":*:Win.Any-1:73", LineForm::HashSizeName, {}, DigestKind::Sha1, kAny, "Win.Any-1"},
      {kMd5 + ":0:Empty.File", LineForm::HashSizeName, {}, DigestKind::Md5, 0, "Empty.File"},
      {Upper(kMd5) + ":7:Upper.Case", LineForm::HashSizeName, {}, DigestKind::Md5, 7, "Upper.Case"},
      {kSha256 + ":5:Two Words:73:255", LineForm::HashSizeName, {}, DigestKind::Sha256, 5, "Two Words"},
      {"  " + kSha256 + ":5:Blanks.Around  ", LineForm::HashSizeName, {}, DigestKind::Sha256, 5, "Blanks.Around"},
      {kSha256 + ":5:名字.木马", LineForm::HashSizeName, {}, DigestKind::Sha256, 5, "名字.木马"},
      {kSha256 + ":9223372036854775807:Largest",
       LineForm::HashSizeName,
       {},
       DigestKind::Sha256,
       9223372036854775807,
       "Largest"},
      {kSha256 + ":9223372036854775808:Too.Large", LineForm::HashSizeName, LineProblem::SizeTooLarge},
      {kSha256 + ":184467440737095516160:Far.Too.Large", LineForm::HashSizeName, LineProblem::SizeTooLarge},
      {kSha256 + ":12a4:Name", LineForm::HashSizeName, LineProblem::SizeNotANumber},
      {kSha256 + ":-1:Name", LineForm::HashSizeName, LineProblem::SizeNotANumber},
      {kSha256 + ":+1:Name", LineForm::HashSizeName, LineProblem::SizeNotANumber},
      {kSha256 + "::Name", LineForm::HashSizeName, LineProblem::SizeNotANumber},
      {kSha256 + ":", LineForm::HashSizeName, LineProblem::SizeNotANumber},
      {kSha256 + ":12:", LineForm::HashSizeName, LineProblem::EmptyName},
      {kSha256 + ":12", LineForm::HashSizeName, LineProblem::EmptyName},
      {kSha256 + ":12:Name:level", LineForm::HashSizeName, LineProblem::UnexpectedField},
      {kSha256 + ":12:Name:1:2:3", LineForm::HashSizeName, LineProblem::UnexpectedField},
      {kSha256 + ":12:Tab\there", LineForm::HashSizeName, LineProblem::NameNotText},
      {kSha256 + ":12:Bad\xff", LineForm::HashSizeName, LineProblem::NameNotText},
      {kSha256.substr(1) + ":12:Short", LineForm::HashSizeName, LineProblem::WrongLength},
      {kSha256 + "0:12:Long", LineForm::HashSizeName, LineProblem::WrongLength},
      {"g" + kSha256.substr(1) + ":12:NotHex", LineForm::HashSizeName, LineProblem::NotHex},
      {":12:NoHash", LineForm::HashSizeName, LineProblem::NotHex},
      // sha256sum, sha1sum, md5sum: no size.
      {kSha256 + "  file name.exe", LineForm::Checksum, {}, DigestKind::Sha256, kAny, "file name.exe"},
      {kSha256 + " *binary.exe", LineForm::Checksum, {}, DigestKind::Sha256, kAny, "binary.exe"},
      {kSha1 + "  tool.dll", LineForm::Checksum, {}, DigestKind::Sha1, kAny, "tool.dll"},
      {kMd5 + "\tsetup.exe", LineForm::Checksum, {}, DigestKind::Md5, kAny, "setup.exe"},
      {"\\" + kSha256 + "  c:\\\\temp\\\\x.exe", LineForm::Checksum, {}, DigestKind::Sha256, kAny, "c:\\temp\\x.exe"},
      {"\\" + kSha256 + "  two\\nlines", LineForm::Checksum, LineProblem::NameNotText},
      {kSha256 + "  *", LineForm::Checksum, {}, DigestKind::Sha256, kAny, "*"},
      {kSha256 + " *", LineForm::Checksum, LineProblem::EmptyName},
      {kSha256.substr(2) + "  short.exe", LineForm::Checksum, LineProblem::WrongLength},
      {"not-a-hash  file.exe", LineForm::Checksum, LineProblem::NotHex},
      // Their --tag form.
      {"SHA256 (a b.exe) = " + kSha256, LineForm::Tagged, {}, DigestKind::Sha256, kAny, "a b.exe"},
      {"SHA1 (x) = " + kSha1, LineForm::Tagged, {}, DigestKind::Sha1, kAny, "x"},
      {"MD5 (y) = " + kMd5, LineForm::Tagged, {}, DigestKind::Md5, kAny, "y"},
      {"MD5 (y) = " + kSha256, LineForm::Tagged, LineProblem::WrongLength},
      {"SHA256 (z) = zz", LineForm::Tagged, LineProblem::NotHex},
      {"SHA256 () = " + kSha256, LineForm::Tagged, LineProblem::EmptyName},
      // One hash a line.
      {kSha256, LineForm::BareHash, {}, DigestKind::Sha256, kAny, ""},
      {Upper(kSha1), LineForm::BareHash, {}, DigestKind::Sha1, kAny, ""},
      {kMd5 + "\r", LineForm::BareHash, {}, DigestKind::Md5, kAny, ""},
      {"abcd", LineForm::BareHash, LineProblem::WrongLength},
      {"xyz", LineForm::BareHash, LineProblem::NotHex},
      {std::string(64, 'z'), LineForm::BareHash, LineProblem::NotHex},
  };
  for (const Case& c : cases) {
    const signatures::HashLine line = signatures::ParseHashLine(c.line);
    EXPECT_EQ(line.form, c.form) << c.line;
    EXPECT_EQ(line.problem, c.problem) << c.line;
    // The parser's own IsEntry() is compared with an answer worked out from the row: no problem,
    // and neither blank nor comment.
    const bool entry = !c.problem && c.form != LineForm::Blank && c.form != LineForm::Comment;
    EXPECT_EQ(line.IsEntry(), entry) << c.line;
    // For the other lines the digest, size and name have no expected values, so they are not
    // looked at.
    if (!entry) continue;
    EXPECT_EQ(line.digest.kind, c.kind) << c.line;
    // Every entry in the table uses one of the three constants, so the kind is enough to find the
    // expected hash. It is in lower case, which shows that rows built with Upper() parse to the
    // same bytes.
    std::string hex = c.kind == DigestKind::Md5 ? kMd5 : c.kind == DigestKind::Sha1 ? kSha1 : kSha256;
    EXPECT_EQ(platform::ToHex(line.digest), hex) << c.line;
    EXPECT_EQ(line.size.has_value(), c.size != kAny) << c.line;
    if (line.size) {
      // The cast cannot overflow, because larger sizes have been refused as SizeTooLarge.
      EXPECT_EQ(static_cast<int64_t>(*line.size), c.size) << c.line;
    }
    // LineName gives the name with its escapes undone: the row that starts with a backslash has
    // doubled backslashes in the line and single ones here. For a bare hash the name is empty, and
    // the import names it after its list instead.
    EXPECT_EQ(signatures::LineName(line), c.name) << c.line;
  }
}

TEST(HashListParserTest, LinesAreSplitAtLineFeedsWithCarriageReturnsAndAByteOrderMarkDropped) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A line feed ends a line and does not begin another, so "a\n" is one line, while the empty
  // lines inside "a\n\n\nb" are kept. A byte order mark alone gives no lines. A carriage return is
  // dropped only before the line feed; in "a\rb" it stays. The mark before "a\nb" is a literal of
  // its own, because the letter a would otherwise be read as a further hex digit of the last
  // escape.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"\xEF\xBB\xBF"
       "a\nb",
       {"a", "b"}},
      {"a\n\n\nb", {"a", "", "", "b"}},
      {"\xEF\xBB\xBF", {}},
      {"a\rb\n", {"a\rb"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    uint64_t expectedNumber = 0;
    signatures::ForEachListLine(std::span(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
                                [&](uint64_t number, std::string_view text) {
                                  // Numbers start at 1 and rise by one for each line, empty ones
                                  // included, so a number in a report matches what an editor
                                  // shows.
                                  EXPECT_EQ(number, ++expectedNumber);
                                  lines.emplace_back(text);
                                });
    EXPECT_EQ(lines, c.lines) << c.bytes;
  }
}

// This check looks at a list as a whole, before any line is parsed. UTF-16 text with its mark in
// either byte order is refused, and so is a single zero byte after an otherwise valid hash. An
// empty list is not refused.
TEST(HashListParserTest, ListsThatAreNoUtf8TextAreRefusedWhole) {
  struct Case {
    std::string bytes;
    bool refused;
  };
  // The strings with zero bytes are built with explicit lengths, since a plain literal would end
  // at its first zero.
  const Case cases[] = {
      {"", false},
      {kSha256 + "  a\n", false},
      {"\xEF\xBB\xBF" + kSha256 + "\r\n", false},
      {std::string("\xFF\xFE", 2) + std::string("a\0b\0", 4), true},
      {std::string("\xFE\xFF", 2) + std::string("\0a\0b", 4), true},
      {kSha256 + std::string("\0", 1) + "\n", true},
  };
  for (const Case& c : cases) {
    const auto refusal =
        signatures::ListRefusal(std::span(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()));
    // Only whether there is a refusal is compared, so what the refusal says can change without
    // breaking this test.
    EXPECT_EQ(refusal.has_value(), c.refused) << c.bytes;
  }
}

}  // namespace
