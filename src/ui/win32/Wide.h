// UTF-8 (the model's texts) to UTF-16 (the Windows boundary) and back.
#pragma once

#include <string>
#include <string_view>

#include "base/Text.h"

namespace ui::win32 {

inline std::wstring Wide(std::string_view utf8) {
  std::u16string s = base::text::Utf8ToUtf16Lossy(utf8);
  return std::wstring(s.begin(), s.end());
}

inline std::string Narrow(std::wstring_view utf16) {
  return base::text::Utf16ToUtf8Lossy(std::u16string(utf16.begin(), utf16.end()));
}

}  // namespace ui::win32
