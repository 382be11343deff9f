// How a text that is not UTF-8 is carried in the JSON output and the logs.
#include "events/engine/CarriedText.h"

#include <algorithm>

namespace events {
namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none.
size_t SequenceLength(std::string_view bytes, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  // These bounds apply to the second byte alone; later bytes take the full 0x80 to 0xBF. Four lead
  // bytes narrow them: E0 80 80 is refused because 0x80 is below the raised low of 0xA0.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // Must come before byte(1) is read, since that would run past the view. A sequence cut off by
  // the end, such as E2 82, counts as no sequence.
  if (at + length > bytes.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// A C0 control or DEL (one byte), or a C1 control (U+0080 to U+009F: C2 80 to C2 9F).
bool IsControlAt(std::string_view bytes, size_t at, size_t length) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (length == 1) return lead < 0x20 || lead == 0x7F;
  return length == 2 && lead == 0xC2 && static_cast<unsigned char>(bytes[at + 1]) <= 0x9F;
}

bool HasControl(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    // A stray byte gives 0, which would stall the loop, so it is stepped over as one byte. It is
    // 0x80 or above, so IsControlAt does not take it for a control.
    const size_t length = std::max<size_t>(SequenceLength(bytes, at), 1);
    if (IsControlAt(bytes, at, length)) return true;
    at += length;
  }
  return false;
}

// Lower-case digits give -1, so UnescapeCarried accepts just the form CarryAsUtf8 writes: "\xC2"
// is read, "\xc2" is refused.
int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = SequenceLength(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

CarriedText CarryAsUtf8(std::string_view bytes, Controls controls) {
  const bool escapeControls = controls == Controls::Escape;
  // A text returned here keeps its backslashes single, so a valid `a\x41` comes out the same with
  // `escaped` false. The flag is what tells a reader whether to unescape; the text alone does not.
  if (IsValidUtf8(bytes) && !(escapeControls && HasControl(bytes))) return {std::string(bytes), false};
  static constexpr char kHex[] = "0123456789ABCDEF";
  CarriedText carried{{}, true};
  carried.text.reserve(bytes.size() + 16);
  for (size_t at = 0; at < bytes.size();) {
    size_t length = SequenceLength(bytes, at);
    if (length == 0 || (escapeControls && IsControlAt(bytes, at, length))) {
      // A stray byte has length 0 but still writes one escape; a C1 control writes two, so C2 85
      // becomes \xC2\x85.
      for (size_t i = 0; i < std::max<size_t>(length, 1); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        carried.text += "\\x";
        carried.text += kHex[byte >> 4];
        carried.text += kHex[byte & 0x0F];
      }
      at += std::max<size_t>(length, 1);
    } else if (bytes[at] == '\\') {
      // Without the doubling, a backslash already in the input could be read back as the start of
      // an escape.
      carried.text += "\\\\";
      ++at;
    } else {
      carried.text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return carried;
}

std::optional<std::string> UnescapeCarried(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      bytes += text[at];
      continue;
    }
    if (at + 1 < text.size() && text[at + 1] == '\\') {
      bytes += '\\';
      ++at;
      continue;
    }
    // The last digit sits at at + 3, so that index must exist: "\x4" has size 3 and is refused
    // before anything is read past the end.
    if (at + 3 >= text.size()) return std::nullopt;
    if (text[at + 1] != 'x') return std::nullopt;
    const int high = HexValue(text[at + 2]);
    const int low = HexValue(text[at + 3]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    // Skips "x" and the first digit up to the second; the loop's own ++at then moves beyond the
    // escape.
    at += 3;
  }
  return bytes;
}

}  // namespace events
