// The readdir loops that the folder listings share.
#pragma once

#include <cerrno>
#include <string_view>
#include <vector>

#include <dirent.h>

#include "platform/Files.h"

namespace platform::posix {

/// Calls onEntry(dir, entry) for every entry of the open folder `dir` but "." and "..",
/// then closes it. Returns readdir's errno when the listing broke off, 0 when it ended.
template <class OnEntry>
int ReadEntries(DIR* dir, OnEntry&& onEntry) {
  for (;;) {
    errno = 0;
    const dirent* item = ::readdir(dir);
    if (item == nullptr) {
      const int err = errno;
      ::closedir(dir);
      return err;
    }
    const std::string_view name = item->d_name;
    if (name != "." && name != "..") onEntry(dir, *item);
  }
}

/// Lists the open folder `dir` with readdir's entry kinds (a status call only where the
/// file system gives none), as Files::ListFolderKinds does, then closes it. Returns
/// readdir's errno when the listing broke off, 0 when it ended.
int ReadKinds(DIR* dir, std::vector<DirectoryEntry>& entries);

}  // namespace platform::posix
