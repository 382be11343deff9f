// Text conversion between UTF-8 (every text in memory), code page 936 (GBK: the
// byte form of texts in the program's files) and UTF-16 (the Windows boundary).
#pragma once

#include <string>
#include <string_view>

#include "base/Error.h"

namespace base::text {

/// UTF-8 to code page 936 bytes. A character that the code page cannot hold, or
/// input that is not valid UTF-8, is an error (never a silent '?').
Expected<std::string> Utf8ToCp936(std::string_view utf8);

/// UTF-8 to code page 936 bytes as the system's ANSI conversion does it: each
/// character that the code page cannot hold (and each invalid sequence) becomes '?'.
std::string Utf8ToCp936Replacing(std::string_view utf8);

/// Code page 936 bytes to UTF-8. A byte sequence that is not valid code page 936
/// is an error.
Expected<std::string> Cp936ToUtf8(std::string_view bytes);

/// Code page 936 bytes to UTF-8 for display of stored data: each byte sequence
/// that the code page does not define becomes U+FFFD, so no stored text is dropped.
std::string Cp936ToUtf8Lossy(std::string_view bytes);

/// Number of code page 936 bytes of a text; error as for Utf8ToCp936.
Expected<size_t> Cp936Length(std::string_view utf8);

/// UTF-8 ⇄ UTF-16. Invalid input (bad UTF-8, unpaired surrogates) is an error.
Expected<std::u16string> Utf8ToUtf16(std::string_view utf8);
Expected<std::string> Utf16ToUtf8(std::u16string_view utf16);

/// Lossy forms for texts that come from the system (file names, window texts):
/// invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16Lossy(std::string_view utf8);
std::string Utf16ToUtf8Lossy(std::u16string_view utf16);

/// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t c);

/// True when the text is valid UTF-8.
bool IsValidUtf8(std::string_view text);

/// ASCII-only case folding; other characters are left as they are.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

}  // namespace base::text
