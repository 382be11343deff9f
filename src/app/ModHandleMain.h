// Path helpers of the main module: the trailing backslash and the system folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace app {

/// `path` with `separator` at its end (added only when missing); the empty path
/// gives the separator alone.
std::string AddTrailingSeparator(std::string_view path, char separator);
/// AddTrailingSeparator with "\": "C:\" stays, "C:\data" becomes "C:\data\".
std::string AddBackslash(std::string_view path);
/// The system folder with its trailing separator, so that a file name can follow
/// ("C:\Windows\system32\"); the separator alone when the platform gives no folder.
std::string GetSystemFolder(platform::Platform& platform);

}  // namespace app
