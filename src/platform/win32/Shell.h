// Starting programs and documents through the W functions.
#pragma once

#include "platform/Shell.h"

namespace platform::win32 {

class Shell final : public platform::Shell {
 public:
  /// CreateProcessW with the path as the application name (so no search happens),
  /// SW_SHOWNORMAL; the process and thread handles are closed at once.
  base::Expected<void> StartProgram(std::string_view program, std::string_view arguments) override;
  /// CreatePipe (only the write end inheritable), CreateProcessW with CREATE_NO_WINDOW,
  /// suspended until it is in a job object that ends its processes when closed, and
  /// the write end as standard output; PeekNamedPipe/ReadFile in 10 ms steps until the
  /// pipe breaks; TerminateJobObject at the deadline.
  base::Expected<CapturedOutput> RunCaptured(std::string_view program, std::string_view arguments, size_t keepBytes,
                                             uint32_t timeoutMs) override;
  /// ShellExecuteW with no verb and SW_SHOWNORMAL.
  base::Expected<void> OpenWithShell(std::string_view target, std::string_view workingFolder) override;
  /// GetSystemDirectoryW.
  std::string SystemFolder() override;
  /// GetWindowsDirectoryW.
  std::string WindowsFolder() override;
  void Beep(uint32_t frequencyHz, uint32_t durationMs) override;
};

}  // namespace platform::win32
