// Facts about the running program and the clock, from the W functions.
#include "platform/win32/System.h"

#include <vector>

#include "platform/win32/WidePath.h"

#include <windows.h>

namespace platform::win32 {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Drops trailing separators, but keeps the one of a drive's root ("C:\"): "C:" alone
// would mean the drive's current folder.
std::string WithoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && IsSeparator(folder.back()) &&
         !(folder.size() == 3 && folder[1] == ':')) {
    folder.pop_back();
  }
  return folder;
}

std::wstring ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A full buffer means the name was cut short.
    if (length < buffer.size()) return std::wstring(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string System::ApplicationFolder() {
  if (applicationFolder_) return *applicationFolder_;
  const std::wstring path = ExecutablePath();
  const size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return ".";
  return WithoutTrailingSeparator(FromWide(std::wstring_view(path).substr(0, separator + 1)));
}

void System::SetApplicationFolder(std::string folder) {
  applicationFolder_ = WithoutTrailingSeparator(std::move(folder));
}

base::DateTime System::Now() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return base::DateTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

}  // namespace platform::win32
