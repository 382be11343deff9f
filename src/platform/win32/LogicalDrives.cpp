// The drive list of Windows: every logical drive's root.
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/Files.h"
#include "platform/win32/WidePath.h"

#include <windows.h>

namespace platform::win32 {

std::vector<std::string> Files::DriveRoots() {
  std::vector<wchar_t> buffer(256);
  for (;;) {
    const DWORD length = GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return {};
    if (length < buffer.size()) break;
    buffer.resize(length + 1);
  }
  // "C:\<NUL>D:\<NUL><NUL>"
  std::vector<std::string> roots;
  for (const wchar_t* root = buffer.data(); *root != L'\0'; root += wcslen(root) + 1) {
    roots.push_back(FromWide(root));
  }
  return roots;
}

}  // namespace platform::win32
