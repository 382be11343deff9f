// Full paths for names given relative to the current folder (command lines).
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// `path` as a full path of this system, taken from the current folder when it is
/// relative, with "." and ".." steps taken out; a full path comes back unchanged, and
/// so does any path the system cannot complete.
std::string FullPath(std::string_view path);

}  // namespace platform
