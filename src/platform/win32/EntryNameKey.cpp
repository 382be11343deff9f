// How Windows volumes compare the names of a folder's entries: without case.
#include <string>

#include "platform/win32/Files.h"
#include "platform/win32/WidePath.h"

#include <windows.h>

namespace platform::win32 {

std::string Files::EntryNameKey(std::string_view name) const {
  std::wstring wide = ToWide(name);
  if (wide.empty()) return std::string(name);
  std::wstring upper(wide.size(), L'\0');
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                                   upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (length <= 0) return std::string(name);
  upper.resize(static_cast<size_t>(length));
  return FromWide(upper);
}

}  // namespace platform::win32
