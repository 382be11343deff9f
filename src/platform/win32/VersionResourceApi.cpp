// A file's version resource through the system's version API, and its short path.
#include <algorithm>
#include <vector>

#include "platform/win32/Files.h"
#include "platform/win32/WidePath.h"

#include <windows.h>

namespace platform::win32 {
namespace {

using base::Error;
using base::Expected;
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

}  // namespace

Expected<std::unique_ptr<VersionResource>> Files::ReadVersionResource(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return wide.error();
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Error::Runtime(errc::FileNotFound);
  }
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(wide->c_str(), &ignored);
  if (size == 0) return Error::Runtime(errc::PathFileAccessError);
  std::vector<unsigned char> block(size);
  if (!GetFileVersionInfoW(wide->c_str(), 0, size, block.data())) return Error::Runtime(errc::PathFileAccessError);
  return std::unique_ptr<VersionResource>(std::make_unique<ApiVersionResource>(std::move(block)));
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
