// Standard output and error on Windows: WriteConsoleW for a real console, so that
// Chinese shows whatever the console's code page; UTF-8 bytes when redirected.
#include "platform/Console.h"

#include <string>

#include "base/Text.h"

#include <windows.h>

namespace platform::win32 {
namespace {

class WinConsole final : public Console {
 public:
  void Out(std::string_view text) override { Write(STD_OUTPUT_HANDLE, text); }
  void Err(std::string_view text) override { Write(STD_ERROR_HANDLE, text); }

 private:
  static void Write(DWORD which, std::string_view text) {
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
      const std::u16string wide = base::text::Utf8ToUtf16Lossy(text);
      DWORD written = 0;
      WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
      return;
    }
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
};

}  // namespace
}  // namespace platform::win32

std::unique_ptr<platform::Console> platform::CreateNativeConsole() { return std::make_unique<win32::WinConsole>(); }
