// The UTF-8 ⇄ UTF-16 boundary for paths, and Windows error codes as run-time errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Error.h"

namespace platform::win32 {

/// The UTF-16 form of a UTF-8 path for the W functions. An empty path, a NUL inside
/// or invalid UTF-8 is a bad file name (52). Paths too long for the classic limit get
/// the "\\?\" prefix (after GetFullPathNameW has made them absolute and canonical),
/// so deep folders stay reachable.
base::Expected<std::wstring> ToWidePath(std::string_view utf8);

/// The UTF-16 form of a UTF-8 text that is not a path (a name, a command line);
/// invalid UTF-8 becomes U+FFFD.
std::wstring ToWide(std::string_view utf8);

/// A name or path from the system as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string FromWide(std::wstring_view utf16);

/// The run-time error for a GetLastError() value: file not found 53, path not found 76,
/// access denied and sharing violation (a file another program holds open) 70, disk
/// full 61, already exists 58, invalid name 52, anything else 75. `path` refines
/// "access denied" on a folder (which the file functions refuse) to 75.
base::Error FromWin32Error(uint32_t code, const std::wstring& path = {});

}  // namespace platform::win32
