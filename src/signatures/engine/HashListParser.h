// The hash lists that threat feeds publish, read line by line: each line's form is
// told from the line itself, so one file may mix them.
//
//   HASH:SIZE:NAME[:MINLEVEL[:MAXLEVEL]]   the open-source scanner's .hdb (MD5) and
//                                          .hsb (SHA-1, SHA-256); SIZE `*` is any size
//   HASH  NAME   or   HASH *NAME           sha256sum, sha1sum, md5sum (a leading
//                                          backslash: NAME is escaped)
//   SHA256 (NAME) = HASH                   the same tools' --tag form
//   HASH                                   one hash a line
//   # …, blank lines                       ignored
//
// The kind of a hash follows from its length: 32 hexadecimal digits MD5, 40 SHA-1,
// 64 SHA-256. Lines may end in CR LF; a UTF-8 byte order mark may open the file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Digests.h"

namespace signatures {

enum class LineForm { Blank, Comment, HashSizeName, Checksum, Tagged, BareHash };

enum class LineProblem {
  WrongLength,      ///< hexadecimal, but not 32, 40 or 64 digits (or not the tag's kind)
  NotHex,           ///< the hash holds a character that is no hexadecimal digit
  SizeNotANumber,   ///< the size is neither decimal digits nor `*`
  SizeTooLarge,     ///< the size is over 2^63 − 1, which no file can have
  EmptyName,        ///< no threat name (or file name) after the hash
  NameNotText,      ///< the name holds control characters or is not UTF-8
  UnexpectedField,  ///< more fields than the form has, or a level that is not a number
};

/// "wrong length", "not hex", … as the import report prints them.
std::string_view LineProblemText(LineProblem problem);

/// One line read.
struct HashLine {
  LineForm form = LineForm::Blank;
  platform::Digest digest;
  /// None: any size (a `*`, or a form that gives none).
  std::optional<uint64_t> size;
  /// The name as the line writes it (a view into the line); empty for a bare hash.
  std::string_view name;
  /// The name is written escaped, as sha256sum writes a name that holds a backslash
  /// or a line break: LineName gives it unescaped.
  bool escaped = false;
  std::optional<LineProblem> problem;

  /// The line gives an entry (it is neither blank, a comment, nor rejected).
  bool IsEntry() const { return !problem && form != LineForm::Blank && form != LineForm::Comment; }
};

/// True when `name` may name a threat: UTF-8 without control characters (a tab or
/// line break would split the lines the name is printed in).
bool IsThreatNameText(std::string_view name);

/// The name a line gives, unescaped.
std::string LineName(const HashLine& line);

/// Reads one line (without its line end). The line's text must outlive the result,
/// whose name is a view into it.
HashLine ParseHashLine(std::string_view line);

/// Calls onLine(number, text) for each line of a list, numbered from 1: split at LF,
/// a CR before the LF dropped, a UTF-8 byte order mark at the start skipped.
void ForEachListLine(std::span<const uint8_t> bytes, const std::function<void(uint64_t, std::string_view)>& onLine);

/// Why a whole list is refused before any of its lines is taken: UTF-16 text, or
/// bytes that are no text at all (NUL). None for a list that can be read.
std::optional<std::string> ListRefusal(std::span<const uint8_t> bytes);

}  // namespace signatures
