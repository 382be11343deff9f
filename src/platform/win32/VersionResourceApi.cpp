// A file's version resource through the system's version API, a file opened to be
// described (its stamp and version resource through one handle), and its short path.
#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "base/win32/OwnedHandle.h"
#include "platform/win32/Files.h"
#include "platform/win32/WidePath.h"

#include <windows.h>
#include <winternl.h>

namespace platform::win32 {
namespace {

using base::Error;
using base::Expected;
using base::win32::OwnedHandle;
namespace errc = base::errc;

// The block GetFileVersionInfoW filled, queried with VerQueryValueW. Every answer is
// checked to lie inside the block: the pointer and length come from the file.
class ApiVersionResource final : public VersionResource {
 public:
  explicit ApiVersionResource(std::vector<unsigned char> block) : block_(std::move(block)) {}

  std::vector<uint32_t> Translations() const override {
    std::vector<uint32_t> pairs;
    const auto value = Query(L"\\VarFileInfo\\Translation", 1);
    for (size_t at = 0; at + 4 <= value.size(); at += 4) {
      const uint16_t language = static_cast<uint16_t>(value[at] | (value[at + 1] << 8));
      const uint16_t codePage = static_cast<uint16_t>(value[at + 2] | (value[at + 3] << 8));
      pairs.push_back((uint32_t{language} << 16) | codePage);
    }
    return pairs;
  }

  std::optional<std::string> StringValue(std::string_view table, std::string_view key) const override {
    const std::wstring path = L"\\StringFileInfo\\" + ToWide(table) + L"\\" + ToWide(key);
    bool found = false;
    const auto value = Query(path.c_str(), 2, &found);
    if (!found) return std::nullopt;
    std::wstring text;
    for (size_t at = 0; at + 1 < value.size(); at += 2) {
      const wchar_t unit = static_cast<wchar_t>(value[at] | (value[at + 1] << 8));
      if (unit == 0) break;
      text.push_back(unit);
    }
    return FromWide(text);
  }

 private:
  // The value's bytes: `unit` bytes per unit of the length VerQueryValueW gives,
  // cut to the end of the block.
  std::vector<unsigned char> Query(const wchar_t* path, size_t unit, bool* found = nullptr) const {
    void* value = nullptr;
    UINT length = 0;
    auto* block = const_cast<unsigned char*>(block_.data());
    if (!VerQueryValueW(block, path, &value, &length) || value == nullptr) return {};
    if (found != nullptr) *found = true;
    const auto* begin = static_cast<const unsigned char*>(value);
    const unsigned char* end = block_.data() + block_.size();
    if (begin < block_.data() || begin >= end) return {};
    const size_t bytes = std::min<size_t>(size_t{length} * unit, static_cast<size_t>(end - begin));
    return std::vector<unsigned char>(begin, begin + bytes);
  }

  std::vector<unsigned char> block_;
};

Expected<std::unique_ptr<VersionResource>> VersionResourceAt(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return Error::Runtime(errc::PathFileAccessError);
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return Error::Runtime(errc::PathFileAccessError);
  return std::unique_ptr<VersionResource>(std::make_unique<ApiVersionResource>(std::move(block)));
}

// FILETIME counts 100-nanosecond steps from 1601.
int64_t UnixNanoseconds(int64_t fileTime) {
  constexpr int64_t kFrom1601To1970 = 116444736000000000;
  return (fileTime - kFrom1601To1970) * 100;
}

// The file's index on its volume, as GetFileInformationByHandle gives it; asked alone,
// since that call also asks for the volume's serial number, which Wine answers slowly
// (through its mount manager: a millisecond and more per file).
Expected<uint64_t> FileIndexOf(HANDLE file) {
  IO_STATUS_BLOCK status{};
  LARGE_INTEGER index{};
  if (NtQueryInformationFile(file, &status, &index, sizeof index, FileInternalInformation) < 0) {
    return Error::Runtime(errc::PathFileAccessError);
  }
  return static_cast<uint64_t>(index.QuadPart);
}

// The serial number of the volume that holds `path`: the volume mounted at the path's
// mount point (GetVolumePathNameW, which sees folders that mount another volume). A list
// asks it of every process's file: what a folder's files and a mount point give is kept
// for a second.
Expected<uint64_t> VolumeSerialAt(const std::wstring& path) {
  struct Known {
    uint64_t serial;
    ULONGLONG askedAt;
  };
  static std::mutex mutex;
  static std::map<std::wstring, Known> known;
  const std::lock_guard lock(mutex);
  const ULONGLONG now = GetTickCount64();
  const auto fresh = [&](const std::wstring& key) {
    const auto found = known.find(key);
    return found != known.end() && now - found->second.askedAt < 1000 ? std::optional(found->second.serial)
                                                                      : std::nullopt;
  };
  if (known.size() > 256) std::erase_if(known, [now](const auto& item) { return now - item.second.askedAt >= 1000; });
  // Folders are keyed with their separator, mount points are named with theirs: a root
  // and a folder's files share a key only when the folder is that root.
  const std::wstring folder = path.substr(0, path.find_last_of(L"\\/") + 1);
  if (auto serial = fresh(folder); serial && !folder.empty()) return *serial;
  std::wstring root(path.size() + 2, L'\0');
  if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
    return FromWin32Error(GetLastError(), path);
  }
  root.resize(wcslen(root.c_str()));
  auto serial = fresh(root);
  if (!serial) {
    // The serial as GetFileInformationByHandle gives it for the root folder, which is
    // how folder handles name their volume (GetVolumeInformationW reads the device for
    // its label too, which Wine complains of on standard error for its Z: drive).
    OwnedHandle rootFolder(CreateFileW(root.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!rootFolder || !GetFileInformationByHandle(rootFolder.Get(), &info)) {
      return FromWin32Error(GetLastError(), root);
    }
    serial = info.dwVolumeSerialNumber;
    known[root] = {*serial, now};
  }
  if (!folder.empty()) known[folder] = {*serial, now};
  return *serial;
}

// Opened sharing reading only: while this handle lives the file cannot be written,
// renamed or deleted, so the version API, which opens it again by name, reads it.
class DescribedFile final : public FileHandle {
 public:
  DescribedFile(OwnedHandle handle, std::wstring path, FileStamp stamp)
      : handle_(std::move(handle)), path_(std::move(path)), stamp_(stamp) {}
  Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    return ReadHandleAt(handle_.Get(), offset, buffer, path_);
  }
  Expected<uint64_t> Size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_.Get(), &size)) return FromWin32Error(GetLastError());
    return static_cast<uint64_t>(size.QuadPart);
  }
  bool OwnedByUsOrAdministrators() override { return win32::OwnedByUsOrAdministrators(handle_.Get()); }
  FileIdentity Identity() const override { return stamp_.identity; }
  std::optional<FileStamp> Stamp() override { return stamp_; }
  Expected<std::unique_ptr<VersionResource>> ReadVersionResource() override { return VersionResourceAt(path_); }

 private:
  OwnedHandle handle_;
  std::wstring path_;
  FileStamp stamp_;
};

}  // namespace

Expected<std::unique_ptr<VersionResource>> Files::ReadVersionResource(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error::Runtime(errc::FileNotFound);
  }
  return VersionResourceAt(*wide);
}

Expected<std::unique_ptr<FileHandle>> Files::OpenToDescribe(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  // Backup semantics open a folder too, so that it is refused as no file (75) rather
  // than as a denied open.
  OwnedHandle handle(CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return FromWin32Error(GetLastError(), *wide);
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!GetFileInformationByHandleEx(handle.Get(), FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(handle.Get(), FileStandardInfo, &standard, sizeof standard)) {
    return FromWin32Error(GetLastError(), *wide);
  }
  if ((basic.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 || standard.Directory ||
      GetFileType(handle.Get()) != FILE_TYPE_DISK) {
    return Error::Runtime(errc::PathFileAccessError);
  }
  auto index = FileIndexOf(handle.Get());
  if (!index) return index.error();
  auto volume = VolumeSerialAt(*wide);
  if (!volume) return volume.error();
  FileStamp stamp;
  stamp.identity = {*volume, *index};
  stamp.size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
  stamp.modified = UnixNanoseconds(basic.LastWriteTime.QuadPart);
  stamp.changed = UnixNanoseconds(basic.ChangeTime.QuadPart);
  return std::unique_ptr<FileHandle>(std::make_unique<DescribedFile>(std::move(handle), std::move(*wide), stamp));
}

Expected<std::string> Files::ShortPath(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 6; ++attempt) {
    const DWORD length = GetShortPathNameW(wide->c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return FromWin32Error(GetLastError(), *wide);
    // A length that does not fit is the size needed, NUL included: nothing was written.
    if (length < buffer.size()) {
      std::wstring shortPath(buffer.data(), length);
      // The long-path prefix was ours, not the user's.
      if (!path.starts_with("\\\\?\\")) {
        if (shortPath.starts_with(L"\\\\?\\UNC\\")) {
          shortPath.replace(0, 8, L"\\\\");
        } else if (shortPath.starts_with(L"\\\\?\\")) {
          shortPath.erase(0, 4);
        }
      }
      return FromWide(shortPath);
    }
    buffer.assign(length + 1, L'\0');
  }
  return Error::Runtime(errc::PathFileAccessError);
}

}  // namespace platform::win32
