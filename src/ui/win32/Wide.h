// UTF-8 (the model's texts) to UTF-16 (the Windows boundary) and back, and window
// texts in UTF-8.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "base/Text.h"

#include <windows.h>

namespace ui::win32 {

inline std::wstring Wide(std::string_view utf8) {
  std::u16string s = base::text::Utf8ToUtf16Lossy(utf8);
  return std::wstring(s.begin(), s.end());
}

inline std::string Narrow(std::wstring_view utf16) {
  return base::text::Utf16ToUtf8Lossy(std::u16string(utf16.begin(), utf16.end()));
}

inline void SetText(HWND hwnd, std::string_view text) { SetWindowTextW(hwnd, Wide(text).c_str()); }

inline std::string GetText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
  int got = GetWindowTextW(hwnd, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(std::max(got, 0)));
  return Narrow(s);
}

}  // namespace ui::win32
