// The UTF-8 ⇄ UTF-16 boundary for paths, and Windows error codes as run-time errors.
#include "platform/win32/WidePath.h"

#include <vector>

#include "base/Text.h"

#include <windows.h>

namespace platform::win32 {
namespace {

// CreateDirectoryW's limit (MAX_PATH less room for an 8.3 name) is the shortest one,
// so longer paths take the prefixed form.
constexpr size_t kClassicLimit = MAX_PATH - 12;

bool HasLongPrefix(const std::wstring& path) { return path.rfind(L"\\\\?\\", 0) == 0; }

}  // namespace

base::Expected<std::wstring> ToWidePath(std::string_view utf8) {
  if (utf8.empty() || utf8.find('\0') != std::string_view::npos) {
    return base::Error::Runtime(base::errc::BadFileNameOrNumber);
  }
  auto utf16 = base::text::Utf8ToUtf16(utf8);
  if (!utf16) return base::Error::Runtime(base::errc::BadFileNameOrNumber);
  std::wstring wide(utf16->begin(), utf16->end());
  if (wide.size() < kClassicLimit || HasLongPrefix(wide)) return wide;

  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return wide;
  std::vector<wchar_t> full(needed + 1);
  const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return wide;
  std::wstring canonical(full.data(), length);
  if (canonical.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + canonical.substr(2);
  if (canonical.size() >= 2 && canonical[1] == L':') return L"\\\\?\\" + canonical;
  return canonical;
}

std::wstring ToWide(std::string_view utf8) {
  const std::u16string utf16 = base::text::Utf8ToUtf16Lossy(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string FromWide(std::wstring_view utf16) {
  return base::text::Utf16ToUtf8Lossy(std::u16string(utf16.begin(), utf16.end()));
}

base::Error FromWin32Error(uint32_t code, const std::wstring& path) {
  using base::Error;
  namespace errc = base::errc;
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return Error::Runtime(errc::FileNotFound);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY: return Error::Runtime(errc::PathNotFound);
    case ERROR_ACCESS_DENIED: {
      const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Error::Runtime(errc::PathFileAccessError);
      }
      return Error::Runtime(errc::PermissionDenied);
    }
    // A file held open by another program without sharing is, to the user, a file
    // they may not touch now: the same "Permission denied" as the rights case.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED: return Error::Runtime(errc::PermissionDenied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Error::Runtime(errc::DiskFull);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return Error::Runtime(errc::FileAlreadyExists);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return Error::Runtime(errc::BadFileNameOrNumber);
    default: return Error::Runtime(errc::PathFileAccessError);
  }
}

}  // namespace platform::win32
