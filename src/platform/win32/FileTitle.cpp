// The shell's display title of a file (GetFileTitleW).
#include "platform/win32/Files.h"

#include <string>

#include "platform/win32/WidePath.h"

#include <windows.h>
#include <commdlg.h>

namespace platform::win32 {

std::string Files::DisplayTitle(std::string_view path) const {
  if (auto wide = ToWidePath(path)) {
    // GetFileTitleW wants the plain form; the "\\?\" prefix of long paths would end
    // up in the title. The title is the last part either way.
    std::wstring plain = *wide;
    if (plain.rfind(L"\\\\?\\", 0) == 0) plain.erase(0, 4);
    std::wstring title(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
      const short needed = GetFileTitleW(plain.c_str(), title.data(), static_cast<WORD>(title.size()));
      if (needed == 0) return FromWide(std::wstring_view(title.c_str()));
      // A positive answer is the buffer size the title needs; a negative one a failure.
      if (needed < 0 || static_cast<size_t>(needed) <= title.size()) break;
      title.assign(static_cast<size_t>(needed), L'\0');
    }
  }
  return platform::Files::DisplayTitle(path);
}

}  // namespace platform::win32
