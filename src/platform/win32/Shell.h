// Starting programs and documents through the W functions.
#pragma once

#include "platform/Shell.h"

namespace platform::win32 {

class Shell final : public platform::Shell {
 public:
  /// CreateProcessW with the path as the application name (so no search happens),
  /// SW_SHOWNORMAL; the process and thread handles are closed at once.
  base::Expected<void> StartProgram(std::string_view program, std::string_view arguments) override;
  /// ShellExecuteW with no verb and SW_SHOWNORMAL.
  base::Expected<void> OpenWithShell(std::string_view target, std::string_view workingFolder) override;
  /// GetSystemDirectoryW.
  std::string SystemFolder() override;
  /// GetWindowsDirectoryW.
  std::string WindowsFolder() override;
  void Beep(uint32_t frequencyHz, uint32_t durationMs) override;
};

}  // namespace platform::win32
