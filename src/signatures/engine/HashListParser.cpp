// Reading the lines of hash lists.
#include "signatures/engine/HashListParser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "base/Text.h"
#include "signatures/engine/HashStoreFile.h"

namespace signatures {
namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// A CR is dropped at the back only; one at the front stays and makes the hash fail as not hex.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()))) text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// The digest written in `hex`, or why it is none; `wanted` the kind a tag named.
std::optional<LineProblem> ReadDigest(std::string_view hex, platform::Digest& digest,
                                      std::optional<platform::DigestKind> wanted = std::nullopt) {
  // Without this an empty hash would pass the digit loop untouched and be judged by its length
  // instead.
  if (hex.empty()) return LineProblem::NotHex;
  // One pass: the digits are read into the digest's bytes as they are checked.
  std::array<uint8_t, 32> bytes{};
  // Built once, on the first call; a negative value marks a character that is no hexadecimal
  // digit.
  static const std::array<int8_t, 256> kValues = [] {
    std::array<int8_t, 256> values{};
    for (int ch = 0; ch < 256; ++ch)
      values[static_cast<size_t>(ch)] = static_cast<int8_t>(platform::HexDigitValue(static_cast<char>(ch)));
    return values;
  }();
  // The loop runs to the end even past 64 digits, so a bad character is reported as NotHex
  // whatever the length.
  for (size_t i = 0; i < hex.size(); ++i) {
    const int value = kValues[static_cast<unsigned char>(hex[i])];
    if (value < 0) return LineProblem::NotHex;
    // The bound keeps overlong input out of the 32-byte array. Two digits make a byte, high half
    // first: a7 gives 0x0a, then 0xa7.
    if (i < 64) bytes[i / 2] = static_cast<uint8_t>(bytes[i / 2] << 4 | value);
  }
  const auto kind = platform::DigestKindOfHexLength(hex.size());
  if (!kind || (wanted && *kind != *wanted)) return LineProblem::WrongLength;
  digest.kind = *kind;
  // The whole array is copied, so the bytes after a shorter digest are zero: an MD5 fills 16 and
  // leaves 16 zero.
  digest.bytes = bytes;
  return std::nullopt;
}

std::optional<LineProblem> ReadSize(std::string_view text, std::optional<uint64_t>& size) {
  if (text == "*") {
    size.reset();
    return std::nullopt;
  }
  if (text.empty()) return LineProblem::SizeNotANumber;
  uint64_t value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return LineProblem::SizeNotANumber;
    const auto digit = static_cast<uint64_t>(ch - '0');
    // Checked before it can wrap: anything past the largest file size is refused.
    if (value > (kMaxListedSize - digit) / 10) return LineProblem::SizeTooLarge;
    // The test above lets the limit itself through: for 2^63 - 1, 922337203685477580 may be
    // followed by 7 but not by 8.
    value = value * 10 + digit;
  }
  size = value;
  return std::nullopt;
}

std::optional<LineProblem> CheckName(std::string_view name) {
  // Tested first because an empty name holds no control character and would not be caught as one.
  if (name.empty()) return LineProblem::EmptyName;
  if (!IsThreatNameText(name)) return LineProblem::NameNotText;
  return std::nullopt;
}

// One to nine digits; the level is checked for its form and its value is not kept.
bool IsLevel(std::string_view field) {
  return !field.empty() && field.size() <= 9 &&
         std::all_of(field.begin(), field.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

void ReadHashSizeName(std::string_view text, HashLine& line) {
  line.form = LineForm::HashSizeName;
  std::vector<std::string_view> fields;
  // A colon at the end yields one more, empty field, and there is at least one field even without
  // a colon, so fields[0] exists.
  for (size_t start = 0;;) {
    const size_t colon = text.find(':', start);
    fields.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // Each step stores its result in line.problem and stops at the first failure. Fields read before
  // that stay filled, so a caller must look at the problem first.
  if ((line.problem = ReadDigest(fields[0], line.digest))) return;
  if ((line.problem = ReadSize(fields.size() > 1 ? fields[1] : std::string_view(), line.size))) return;
  line.name = fields.size() > 2 ? fields[2] : std::string_view();
  // A missing third field counts as an empty name and returns here, which keeps begin() + 3 below
  // within the vector.
  if ((line.problem = CheckName(line.name))) return;
  // The scanner's functionality levels, which say nothing about the files listed.
  if (fields.size() > 5 || !std::all_of(fields.begin() + 3, fields.end(), IsLevel)) {
    line.problem = LineProblem::UnexpectedField;
  }
}

// sha256sum's escaping of a name holding a backslash or a line break.
std::string Unescape(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept.
    if (name[i] != '\\' || i + 1 == name.size()) {
      out += name[i];
      continue;
    }
    // Stepping past the escaped character keeps the second backslash of a pair from starting
    // another escape: a\\nb becomes a\nb with a real backslash, not a line break.
    const char next = name[++i];
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

void ReadChecksum(std::string_view text, HashLine& line) {
  line.form = LineForm::Checksum;
  // Needs non-empty text, which ParseHashLine ensures.
  const bool escaped = text.front() == '\\';
  if (escaped) text.remove_prefix(1);
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  if ((line.problem = ReadDigest(text.substr(0, end), line.digest))) return;
  std::string_view name = text.substr(end);
  // "HASH  NAME" (text) or "HASH *NAME" (binary): one blank, then the mode character.
  if (name.size() >= 2 && name[0] == ' ' && (name[1] == ' ' || name[1] == '*')) {
    // Exactly two characters go, so a name that itself starts with a blank keeps it. Other
    // spacing, such as one tab, is skipped whole below.
    name.remove_prefix(2);
  } else {
    while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  }
  line.name = name;
  line.escaped = escaped;
  // The unescaped name is what gets checked, so an escaped line break is refused as NameNotText.
  // line.name stays the escaped view, and LineName unescapes it again.
  line.problem = escaped ? CheckName(Unescape(name)) : CheckName(name);
}

// "SHA256 (NAME) = HASH"; false when the line is not of that form.
bool ReadTagged(std::string_view text, HashLine& line) {
  struct Tag {
    std::string_view text;
    platform::DigestKind kind;
  };
  static constexpr Tag kTags[] = {{"MD5 (", platform::DigestKind::Md5},
                                  {"SHA1 (", platform::DigestKind::Sha1},
                                  {"SHA256 (", platform::DigestKind::Sha256}};
  for (const Tag& tag : kTags) {
    if (!text.starts_with(tag.text)) continue;
    // The last match is taken, so a name may hold the same characters: MD5 (a) = b) = HASH names
    // a) = b.
    const size_t close = text.rfind(") = ");
    if (close == std::string_view::npos || close < tag.text.size()) return false;
    line.form = LineForm::Tagged;
    // True even when the digest is bad: the line is of this form, and ParseHashLine must not try
    // the others and replace the problem.
    if ((line.problem = ReadDigest(text.substr(close + 4), line.digest, tag.kind))) return true;
    line.name = text.substr(tag.text.size(), close - tag.text.size());
    line.problem = CheckName(line.name);
    return true;
  }
  return false;
}

}  // namespace

std::string LineName(const HashLine& line) { return line.escaped ? Unescape(line.name) : std::string(line.name); }

bool IsThreatNameText(std::string_view name) {
  const bool control = std::any_of(name.begin(), name.end(), [](char ch) {
    // Where char is signed, the bytes of non-ASCII UTF-8 are negative and would count as below
    // 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7F;
  });
  return !control && base::text::IsValidUtf8(name);
}

std::string_view LineProblemText(LineProblem problem) {
  switch (problem) {
    case LineProblem::WrongLength: return "wrong length (a hash has 32, 40 or 64 hexadecimal digits)";
    case LineProblem::NotHex: return "not hex";
    case LineProblem::SizeNotANumber: return "size not a number";
    case LineProblem::SizeTooLarge: return "size over 2^63 - 1";
    case LineProblem::EmptyName: return "empty name";
    case LineProblem::NameNotText: return "name holds control characters or is not UTF-8";
    case LineProblem::UnexpectedField: break;
  }
  return "unexpected field";
}

HashLine ParseHashLine(std::string_view text) {
  HashLine line;
  text = Trim(text);
  if (text.empty()) return line;
  if (text.front() == '#') {
    line.form = LineForm::Comment;
    return line;
  }
  // Tried before the separators are compared, since a tagged line has a blank ahead of its hash
  // and would otherwise be read as a checksum whose hash is MD5 or SHA256.
  if (ReadTagged(text, line)) return line;
  // Equals text.size() when there is no blank. Whichever separator comes first decides the form:
  // HASH:10:My name is split at colons, while HASH  a:b is a checksum line whose name holds one.
  const size_t blank = std::find_if(text.begin(), text.end(), IsBlank) - text.begin();
  const size_t colon = text.find(':');
  if (colon != std::string_view::npos && colon < blank) {
    ReadHashSizeName(text, line);
  } else if (blank < text.size()) {
    ReadChecksum(text, line);
  } else {
    // No name or size is set: the entry is of any size, and ImportHashLists names it after its
    // list.
    line.form = LineForm::BareHash;
    line.problem = ReadDigest(text, line.digest);
  }
  return line;
}

void ForEachListLine(std::span<const uint8_t> bytes, const std::function<void(uint64_t, std::string_view)>& onLine) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Left in place, the mark would become part of the first line and spoil its hash.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  uint64_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank and comment lines are counted too, so the number is the line's place in the file.
    onLine(++number, line);
    // Ends a list whose last line has no LF; after a final LF the text is empty and no extra line
    // is reported.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::optional<std::string> ListRefusal(std::span<const uint8_t> bytes) {
  // Asked before the NUL test, because UTF-16 text usually holds NUL bytes and would get the less
  // helpful message.
  if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    return std::string("UTF-16 text: save the list as UTF-8");
  }
  if (!bytes.empty() && std::memchr(bytes.data(), 0, bytes.size()) != nullptr)
    return std::string("not a text file (it holds NUL bytes)");
  return std::nullopt;
}

}  // namespace signatures
