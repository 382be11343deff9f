// Program starts, documents and beeps recorded in memory, against the fake file system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Shell.h"
#include "platform/fake/FakeFiles.h"

namespace platform::fake {

/// A program starts when its full path names a file of the fake file system (a
/// missing one fails with 53, a folder with 75, a relative path with 52); the start
/// is recorded and nothing runs. The system folder is "C:\Windows\system32" and the
/// Windows folder "C:\Windows" until set; neither is created.
class FakeShell final : public platform::Shell {
 public:
  explicit FakeShell(FakeFiles* files) : files_(files) {}

  base::Expected<void> StartProgram(std::string_view program, std::string_view arguments) override;
  /// Takes any target that is not empty; a failure can be scripted with FailOpening.
  base::Expected<void> OpenWithShell(std::string_view target, std::string_view workingFolder) override;
  std::string SystemFolder() override { return systemFolder_; }
  std::string WindowsFolder() override { return windowsFolder_; }
  void Beep(uint32_t frequencyHz, uint32_t durationMs) override { beeps.push_back({frequencyHz, durationMs}); }

  // --- Scripting and records ---
  void SetSystemFolder(std::string folder) { systemFolder_ = std::move(folder); }
  void SetWindowsFolder(std::string folder) { windowsFolder_ = std::move(folder); }
  /// Every later OpenWithShell fails with `number` (0 lets them succeed again).
  void FailOpening(int number) { openFailure_ = number; }

  struct Start {
    std::string program;
    std::string arguments;
  };
  struct Opened {
    std::string target;
    std::string workingFolder;
  };
  struct Tone {
    uint32_t frequencyHz;
    uint32_t durationMs;
    friend bool operator==(const Tone&, const Tone&) = default;
  };
  std::vector<Start> starts;
  std::vector<Opened> opened;
  std::vector<Tone> beeps;

 private:
  FakeFiles* files_;
  std::string systemFolder_ = "C:\\Windows\\system32";
  std::string windowsFolder_ = "C:\\Windows";
  int openFailure_ = 0;
};

}  // namespace platform::fake
