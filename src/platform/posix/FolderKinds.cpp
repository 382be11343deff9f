// A folder listing from readdir's entry kinds alone, for walks that need only to tell
// folders and links from files.
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/Files.h"
#include "platform/posix/ReadEntries.h"

namespace platform::posix {

int ReadKinds(DIR* dir, std::vector<DirectoryEntry>& entries) {
  return ReadEntries(dir, [&](DIR* folder, const dirent& item) {
    unsigned char kind = item.d_type;
    if (kind == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(::dirfd(folder), item.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
      kind = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    const uint32_t attributes = kind == DT_DIR ? attr::Directory : kind == DT_LNK ? attr::ReparsePoint : attr::Normal;
    entries.push_back(DirectoryEntry{std::string(item.d_name), attributes, 0});
  });
}

base::Expected<std::vector<DirectoryEntry>> Files::ListFolderKinds(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return base::Error::Runtime(base::errc::BadFileNameOrNumber);
  }
  const std::string cpath(path);
  DIR* dir = ::opendir(cpath.c_str());
  if (dir == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return base::Error::Runtime(base::errc::PathNotFound);
    // The full listing maps the other failures the same way for this path.
    return ListFolder(path);
  }
  std::vector<DirectoryEntry> entries;
  const int err = ReadKinds(dir, entries);
  if (err != 0) return ListFolder(path);
  return entries;
}

}  // namespace platform::posix
