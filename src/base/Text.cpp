// UTF-8 and UTF-16 conversion, written out so that both platforms give the same results.
#include "base/Text.h"

#include <cstdint>
#include <utility>

namespace base::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i]; advances i. Returns false on an invalid
// sequence (overlong forms, surrogates and values above U+10FFFF are invalid).
bool DecodeUtf8(std::string_view text, size_t& i, char32_t& out) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    out = b0;
    ++i;
    return true;
  }
  int extra;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    out = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    out = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    out = b0 & 0x07;
    min = 0x10000;
  } else {
    ++i;
    return false;
  }
  size_t j = i + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) {
      i = j;
      return false;
    }
    out = (out << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
  }
  i = j;
  return out >= min && out <= 0x10FFFF && !(out >= 0xD800 && out <= 0xDFFF);
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// Decodes one UTF-16 unit or pair at text[i]; returns false for an unpaired surrogate.
bool DecodeUtf16(std::u16string_view text, size_t& i, char32_t& out) {
  const char16_t u = text[i++];
  if (u < 0xD800 || u > 0xDFFF) {
    out = u;
    return true;
  }
  if (u <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    out = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i] - 0xDC00);
    ++i;
    return true;
  }
  return false;
}

Error InvalidText(const char* what) { return Error::Custom("Text", what); }

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  char32_t c;
  while (i < text.size()) {
    if (!DecodeUtf8(text, i, c)) return false;
  }
  return true;
}

Expected<std::u16string> Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  char32_t c;
  while (i < utf8.size()) {
    if (!DecodeUtf8(utf8, i, c)) return InvalidText("invalid UTF-8 text");
    AppendUtf16(out, c);
  }
  return out;
}

Expected<std::string> Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  size_t i = 0;
  char32_t c;
  while (i < utf16.size()) {
    if (!DecodeUtf16(utf16, i, c)) return InvalidText("invalid UTF-16 text");
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf8ToUtf16Lossy(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  char32_t c;
  while (i < utf8.size()) {
    AppendUtf16(out, DecodeUtf8(utf8, i, c) ? c : kReplacement);
  }
  return out;
}

std::string Utf16ToUtf8Lossy(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  size_t i = 0;
  char32_t c;
  while (i < utf16.size()) {
    AppendUtf8(out, DecodeUtf16(utf16, i, c) ? c : kReplacement);
  }
  return out;
}

std::string Utf8ToCp936Replacing(std::string_view utf8) {
  if (auto whole = Utf8ToCp936(utf8)) return std::move(*whole);
  std::string out;
  size_t i = 0;
  char32_t c;
  while (i < utf8.size()) {
    const size_t start = i;
    if (!DecodeUtf8(utf8, i, c)) {
      out += '?';
      continue;
    }
    auto one = Utf8ToCp936(utf8.substr(start, i - start));
    out += one ? *one : std::string("?");
  }
  return out;
}

Expected<size_t> Cp936Length(std::string_view utf8) {
  auto bytes = Utf8ToCp936(utf8);
  if (!bytes) return bytes.error();
  return bytes->size();
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return out;
}

}  // namespace base::text
