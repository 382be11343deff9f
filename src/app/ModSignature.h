// The existence test that the process checks use.
#pragma once

#include <string_view>

#include "platform/Files.h"

namespace app {

/// True when a file or a folder exists at `path`; false for the empty path.
bool PathExists(platform::Files& files, std::string_view path);

}  // namespace app
