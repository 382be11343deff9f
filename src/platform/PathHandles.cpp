// What a Files implementation without handles or locks of its own gets: folder and
// file handles that join names to the folder's path and go through the path on each
// call (so they cannot tell a swapped entry from the one they opened), a lock that is
// refused; and reading a whole file through its handle.
#include "platform/Files.h"

#include <cstdint>
#include <functional>

namespace platform {
namespace {

using base::Error;
using base::Expected;
namespace errc = base::errc;

class PathFileHandle final : public FileHandle {
 public:
  PathFileHandle(Files& files, std::string path) : files_(files), path_(std::move(path)) {}
  Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    return files_.ReadAt(path_, offset, buffer);
  }
  Expected<uint64_t> Size() override {
    const auto size = files_.FileSize(path_);
    if (!size) return Error::Runtime(errc::FileNotFound);
    return *size;
  }
  // Without a handle there is no owner to read.
  bool OwnedByUsOrAdministrators() override { return false; }
  // Without a handle the path is all that names the file.
  FileIdentity Identity() const override { return {0, std::hash<std::string>{}(path_)}; }
  const std::string& Path() const { return path_; }
  /// The file was renamed: reads go to its new name.
  void MovedTo(std::string path) { path_ = std::move(path); }

 private:
  Files& files_;
  std::string path_;
};

class PathFolderHandle final : public FolderHandle {
 public:
  PathFolderHandle(Files& files, std::string path) : files_(files), path_(std::move(path)) {}

  Expected<std::vector<DirectoryEntry>> ListKinds() override { return files_.ListFolderKinds(path_); }
  Expected<std::vector<DirectoryEntry>> ListWithSizes() override { return files_.ListFolder(path_); }

  Expected<std::unique_ptr<FolderHandle>> OpenFolder(std::string_view name) override {
    if (!IsEntryName(name, files_.Separator())) return Error::Runtime(errc::BadFileNameOrNumber);
    std::string child = JoinPath(files_, path_, name);
    const auto attributes = files_.GetAttributes(child);
    if (!attributes) return Error::Runtime(errc::PathNotFound);
    if ((*attributes & attr::ReparsePoint) != 0) return Error::Runtime(errc::PathFileAccessError);
    if ((*attributes & attr::Directory) == 0) return Error::Runtime(errc::PathNotFound);
    return std::unique_ptr<FolderHandle>(std::make_unique<PathFolderHandle>(files_, std::move(child)));
  }

  Expected<std::unique_ptr<FolderHandle>> OpenParent() override {
    std::string_view path = path_;
    while (path.size() > 1 && IsSeparator(path.back())) path.remove_suffix(1);
    const size_t last = LastSeparator(path);
    if (last == std::string_view::npos) return Error::Runtime(errc::PathNotFound);
    // Keeps the separator of a root ("/", "C:\") that the parent is.
    std::string parent(path.substr(0, last == 0 || (last > 0 && path[last - 1] == ':') ? last + 1 : last));
    if (parent.empty() || parent == path || !files_.IsDirectory(parent)) return Error::Runtime(errc::PathNotFound);
    return std::unique_ptr<FolderHandle>(std::make_unique<PathFolderHandle>(files_, std::move(parent)));
  }

  FileIdentity Identity() const override { return {0, std::hash<std::string>{}(path_)}; }

  Expected<std::unique_ptr<FileHandle>> OpenFile(std::string_view name) override {
    if (!IsEntryName(name, files_.Separator())) return Error::Runtime(errc::BadFileNameOrNumber);
    std::string child = JoinPath(files_, path_, name);
    const auto attributes = files_.GetAttributes(child);
    if (!attributes) return Error::Runtime(errc::FileNotFound);
    if ((*attributes & (attr::ReparsePoint | attr::Directory)) != 0 || !files_.FileSize(child)) {
      return Error::Runtime(errc::PathFileAccessError);
    }
    return std::unique_ptr<FileHandle>(std::make_unique<PathFileHandle>(files_, std::move(child)));
  }

  Expected<size_t> ReadAt(std::string_view name, uint64_t offset, std::span<uint8_t> buffer) override {
    if (!IsEntryName(name, files_.Separator())) return Error::Runtime(errc::BadFileNameOrNumber);
    return files_.ReadAt(JoinPath(files_, path_, name), offset, buffer);
  }

  std::optional<uint64_t> FileSize(std::string_view name) override {
    if (!IsEntryName(name, files_.Separator())) return std::nullopt;
    return files_.FileSize(JoinPath(files_, path_, name));
  }

  Expected<void> RemoveFile(std::string_view name, FileHandle& file) override {
    if (!IsEntryName(name, files_.Separator())) return Error::Runtime(errc::BadFileNameOrNumber);
    const std::string child = JoinPath(files_, path_, name);
    const auto* opened = dynamic_cast<const PathFileHandle*>(&file);
    if (opened == nullptr || opened->Path() != child) return Error::Runtime(errc::PathFileAccessError);
    return files_.ForceDelete(child);
  }

  Expected<std::unique_ptr<FolderHandle>> CreateFolder(std::string_view name) override {
    if (!IsEntryName(name, files_.Separator())) return Error::Runtime(errc::BadFileNameOrNumber);
    const std::string child = JoinPath(files_, path_, name);
    const auto attributes = files_.GetAttributes(child);
    if (attributes && (*attributes & attr::ReparsePoint) != 0) return Error::Runtime(errc::PathFileAccessError);
    if (attributes && (*attributes & attr::Directory) == 0) return Error::Runtime(errc::FileAlreadyExists);
    if (auto made = files_.CreateFolder(child); !made) return made.error();
    return OpenFolder(name);
  }

  Expected<std::unique_ptr<FileHandle>> CreateNewFile(std::string_view name,
                                                      std::span<const uint8_t> content) override {
    if (!IsEntryName(name, files_.Separator())) return Error::Runtime(errc::BadFileNameOrNumber);
    std::string child = JoinPath(files_, path_, name);
    if (files_.Exists(child)) return Error::Runtime(errc::FileAlreadyExists);
    if (auto written = files_.WriteAllAtomic(child, content); !written) return written.error();
    return std::unique_ptr<FileHandle>(std::make_unique<PathFileHandle>(files_, std::move(child)));
  }

  Expected<void> RenameFile(std::string_view from, std::string_view to, FileHandle& file) override {
    if (!IsEntryName(from, files_.Separator()) || !IsEntryName(to, files_.Separator()))
      return Error::Runtime(errc::BadFileNameOrNumber);
    const std::string source = JoinPath(files_, path_, from);
    auto* opened = dynamic_cast<PathFileHandle*>(&file);
    if (opened == nullptr || opened->Path() != source) return Error::Runtime(errc::PathFileAccessError);
    std::string target = JoinPath(files_, path_, to);
    if (auto moved = files_.Rename(source, target); !moved) return moved.error();
    opened->MovedTo(std::move(target));
    return {};
  }

  Expected<std::string> CurrentPath() override { return path_; }

 private:
  bool IsSeparator(char c) const { return c == files_.Separator() || (files_.Separator() == '\\' && c == '/'); }
  size_t LastSeparator(std::string_view path) const {
    return files_.Separator() == '\\' ? path.find_last_of("\\/") : path.rfind(files_.Separator());
  }

  Files& files_;
  std::string path_;
};

}  // namespace

Expected<std::unique_ptr<FolderHandle>> Files::OpenFolder(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return Error::Runtime(errc::BadFileNameOrNumber);
  if (!IsDirectory(path)) {
    // ListFolder names the cause (76 missing, 70 no rights).
    auto listing = ListFolder(path);
    return listing ? Error::Runtime(errc::PathNotFound) : listing.error();
  }
  return std::unique_ptr<FolderHandle>(std::make_unique<PathFolderHandle>(*this, std::string(path)));
}

Expected<std::unique_ptr<FileLock>> Files::LockFile(std::string_view) {
  return Error::Runtime(errc::PathFileAccessError);
}

namespace {

// A file read into memory, for a platform or a file that cannot be mapped.
class CopiedView final : public FileView {
 public:
  explicit CopiedView(base::LargeBuffer bytes) : bytes_(std::move(bytes)) {}
  std::span<const uint8_t> Bytes() const override { return bytes_.bytes(); }

 private:
  base::LargeBuffer bytes_;
};

}  // namespace

Expected<std::unique_ptr<FileView>> FileHandle::Map() {
  auto size = Size();
  if (!size) return size.error();
  if (*size > SIZE_MAX / 2) return Error::Runtime(errc::Overflow);
  base::LargeBuffer bytes(static_cast<size_t>(*size));
  size_t used = 0;
  // Up to the size read at the start: what the file gained since is not part of it.
  while (used < bytes.size()) {
    auto read = ReadAt(used, std::span<uint8_t>(bytes.data() + used, bytes.size() - used));
    if (!read) return read.error();
    if (*read == 0) break;
    used += *read;
  }
  bytes.Shrink(used);
  return std::unique_ptr<FileView>(std::make_unique<CopiedView>(std::move(bytes)));
}

Expected<std::unique_ptr<FileHandle>> OpenFileAt(Files& files, std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return Error::Runtime(errc::BadFileNameOrNumber);
  const char separator = files.Separator();
  const size_t cut = separator == '\\' ? path.find_last_of("\\/") : path.rfind(separator);
  std::string folder = cut == std::string_view::npos ? std::string(".") : std::string(path.substr(0, cut));
  // A root keeps its separator: "C:" alone is the drive's current folder.
  if (cut != std::string_view::npos && (folder.empty() || folder.back() == ':')) folder.push_back(path[cut]);
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  if (!IsEntryName(name, separator)) return Error::Runtime(errc::BadFileNameOrNumber);
  auto opened = files.OpenFolder(folder);
  if (!opened) return opened.error();
  return (*opened)->OpenFile(name);
}

Expected<std::vector<uint8_t>> ReadAllFrom(FileHandle& file, uint64_t limit, const Error& tooLarge) {
  auto size = file.Size();
  if (!size) return size.error();
  if (*size > limit) return tooLarge;
  std::vector<uint8_t> content;
  content.reserve(static_cast<size_t>(*size));
  // Read to the end rather than trusting the size: the file may grow meanwhile.
  std::vector<uint8_t> chunk(65536);
  for (;;) {
    auto read = file.ReadAt(content.size(), chunk);
    if (!read) return read.error();
    if (*read == 0) break;
    if (*read > limit - content.size()) return tooLarge;
    content.insert(content.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(*read));
  }
  return content;
}

bool IsEntryName(std::string_view name, char separator) {
  return !name.empty() && name != "." && name != ".." && name.find(separator) == std::string_view::npos &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace platform
