// How a text that is not UTF-8 is carried in the JSON output and the logs: nothing is
// dropped and the bytes can be had back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace events {

/// A text as the outputs carry it: always valid UTF-8.
struct CarriedText {
  std::string text;
  /// True when the text is in the escaped form below.
  bool escaped = false;
};

/// What becomes of control characters (C0, DEL and the C1 controls U+0080 to U+009F).
enum class Controls {
  /// Left to the output's own quoting (JSON's \n, \u001b).
  Keep,
  /// Escaped like stray bytes, each of their bytes as "\xNN": for outputs read as lines
  /// (the system logs), where a line break in a name could forge an entry.
  Escape,
};

/// A valid UTF-8 text (without controls, when they are escaped) is carried unchanged.
/// Any other (a Linux file name is any bytes) is escaped as a whole: each byte that is
/// not part of a valid UTF-8 sequence (overlong forms and surrogates included), and
/// each byte of an escaped control character, becomes "\xNN" with two upper-case hex
/// digits, and each backslash becomes "\\"; everything else stays.
CarriedText CarryAsUtf8(std::string_view bytes, Controls controls = Controls::Keep);

/// The bytes of an escaped text; nullopt when it is not in the escaped form (a "\"
/// followed by neither "\" nor "x" and two hex digits).
std::optional<std::string> UnescapeCarried(std::string_view text);

/// True when `bytes` is valid UTF-8 (RFC 3629: no overlong form, no surrogate, nothing
/// above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace events
