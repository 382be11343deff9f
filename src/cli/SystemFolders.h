// The folders of a Linux system's own files, which the process guard never empties.
#pragma once

#include <string_view>

namespace cli {

/// True for a path under /usr (but not /usr/local), /bin, /sbin, /lib, /lib32,
/// /lib64, /libx32 (any /lib*), /boot or /etc. A fingerprint samples only a few
/// bytes of a file, so a listed fingerprint could match a system file by chance.
bool IsUnderSystemFolder(std::string_view path);

}  // namespace cli
