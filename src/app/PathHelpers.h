// Path helpers of the windows: the trailing separator, the system folder and the
// existence test.
#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace app {

/// `path` with "\" at its end: "C:\" stays, "C:\data" becomes "C:\data\".
std::string AddBackslash(std::string_view path);
/// The system folder with its trailing separator, so that a file name can follow
/// ("C:\Windows\system32\"); the separator alone when the platform gives no folder.
std::string GetSystemFolder(platform::Platform& platform);
/// True when a file or a folder exists at `path`; false for the empty path.
bool PathExists(platform::Files& files, std::string_view path);

}  // namespace app
