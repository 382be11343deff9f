// Starting programs and documents on Linux.
#pragma once

#include "platform/Shell.h"

namespace platform::posix {

class Shell final : public platform::Shell {
 public:
  /// posix_spawn of the path itself (never a PATH lookup), detached: the program is
  /// reaped when it ends, so no zombie is left.
  base::Expected<void> StartProgram(std::string_view program, std::string_view arguments) override;
  /// posix_spawn of the path, in a process group of its own, with the write end of a
  /// pipe as its standard output; the output is read with poll until the pipe closes,
  /// SIGKILL to the whole group at the deadline and when the run returns.
  base::Expected<CapturedOutput> RunCaptured(std::string_view program, std::string_view arguments, size_t keepBytes,
                                             uint32_t timeoutMs) override;
  /// xdg-open from /usr/bin, started like a program.
  base::Expected<void> OpenWithShell(std::string_view target, std::string_view workingFolder) override;
  std::string SystemFolder() override { return "/usr/bin"; }
  std::string WindowsFolder() override { return "/usr/bin"; }
  /// Linux has no speaker to drive from here: the call only waits out the duration.
  void Beep(uint32_t frequencyHz, uint32_t durationMs) override;
};

}  // namespace platform::posix
