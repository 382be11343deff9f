// Starting programs and documents on Linux.
#pragma once

#include "platform/Shell.h"

namespace platform::posix {

class Shell final : public platform::Shell {
 public:
  /// posix_spawn of the path itself (never a PATH lookup), detached: the program is
  /// reaped when it ends, so no zombie is left.
  base::Expected<void> StartProgram(std::string_view program, std::string_view arguments) override;
  /// xdg-open from /usr/bin, started like a program.
  base::Expected<void> OpenWithShell(std::string_view target, std::string_view workingFolder) override;
  std::string SystemFolder() override { return "/usr/bin"; }
  std::string WindowsFolder() override { return "/usr/bin"; }
  /// Linux has no speaker to drive from here: the call only waits out the duration.
  void Beep(uint32_t frequencyHz, uint32_t durationMs) override;
};

}  // namespace platform::posix
