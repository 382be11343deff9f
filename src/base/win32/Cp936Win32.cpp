// Code page 936 conversion through the system's converter.
#include "base/Text.h"

#include <windows.h>

namespace base::text {
namespace {

// Converts between UTF-8 and code page 936 by way of UTF-16, the form the system's converter works
// with. Pure ASCII comes back unchanged before any conversion, since its bytes are the same in
// both encodings. The strict directions fail as a whole on the first thing that cannot be mapped.
// The lossy one tries the strict decoder on the whole input and goes through it piece by piece
// only when that fails.
constexpr UINT kCp936 = 936;

bool IsAscii(std::string_view text) {
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  }
  return true;
}

// Strict: any byte sequence that the code page does not define fails.
bool Decode(std::string_view bytes, std::wstring& wide) {
  // MultiByteToWideChar treats a zero length as an error, so empty input is answered here.
  if (bytes.empty()) {
    wide.clear();
    return true;
  }
  const int n =
      MultiByteToWideChar(kCp936, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(kCp936, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                             n) == n;
}

std::string WideToUtf8(const std::wstring& wide) {
  return Utf16ToUtf8Lossy(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace

Expected<std::string> Utf8ToCp936(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  auto wide = Utf8ToUtf16(utf8);
  if (!wide) return wide.error();
  const auto* src = reinterpret_cast<const wchar_t*>(wide->data());
  const int srcLen = static_cast<int>(wide->size());
  BOOL usedDefault = FALSE;
  // Without the no-best-fit flag the system would quietly swap in a similar character and leave
  // usedDefault unset.
  const int n = WideCharToMultiByte(kCp936, WC_NO_BEST_FIT_CHARS, src, srcLen, nullptr, 0, nullptr, &usedDefault);
  if (n <= 0 || usedDefault) {
    return Error::Custom("Text", "the text holds a character that code page 936 cannot hold");
  }
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(kCp936, WC_NO_BEST_FIT_CHARS, src, srcLen, out.data(), n, nullptr, &usedDefault);
  return out;
}

Expected<std::string> Cp936ToUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  std::wstring wide;
  if (!Decode(bytes, wide)) return Error::Custom("Text", "the bytes are not valid code page 936 text");
  return WideToUtf8(wide);
}

std::string Cp936ToUtf8Lossy(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  std::wstring wide;
  if (Decode(bytes, wide)) return WideToUtf8(wide);
  // Character by character, so that one bad sequence costs one replacement only.
  std::string out;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // The pair goes first, as a lead byte means nothing alone: D6 D0 D6 gives 中, then one
    // replacement for the last byte, which has no partner.
    if (i + 1 < bytes.size() && Decode(bytes.substr(i, 2), wide) && wide.size() == 1) {
      out += WideToUtf8(wide);
      i += 2;
    } else if (Decode(bytes.substr(i, 1), wide) && wide.size() == 1) {
      out += WideToUtf8(wide);
      ++i;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace base::text
