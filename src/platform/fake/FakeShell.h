// Program starts, documents and beeps recorded in memory, against the fake file system.
#pragma once

#include <cstdint>
#include <map>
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
  /// Starts as StartProgram does (and records the start); the program "prints" what
  /// SetPrinted gave it, or nothing.
  base::Expected<CapturedOutput> RunCaptured(std::string_view program, std::string_view arguments, size_t keepBytes,
                                             uint32_t timeoutMs) override;
  /// Takes any target that is not empty; a failure can be scripted with FailOpening.
  base::Expected<void> OpenWithShell(std::string_view target, std::string_view workingFolder) override;
  std::string SystemFolder() override { return systemFolder_; }
  std::string WindowsFolder() override { return windowsFolder_; }
  void Beep(uint32_t frequencyHz, uint32_t durationMs) override { beeps.push_back({frequencyHz, durationMs}); }

  // --- Scripting and records ---
  void SetSystemFolder(std::string folder) { systemFolder_ = std::move(folder); }
  void SetWindowsFolder(std::string folder) { windowsFolder_ = std::move(folder); }
  /// What the program at `program` prints when RunCaptured runs it; with `hangs` it
  /// never ends by itself (the run reports that it was ended at the deadline).
  void SetPrinted(std::string program, std::string text, bool hangs = false) {
    outputs_[std::move(program)] = Printed{std::move(text), hangs};
  }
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
  struct Capture {
    std::string program;
    std::string arguments;
    size_t keepBytes;
    uint32_t timeoutMs;
  };
  std::vector<Start> starts;
  /// The RunCaptured calls, in order (each is in `starts` too).
  std::vector<Capture> captures;
  std::vector<Opened> opened;
  std::vector<Tone> beeps;

 private:
  struct Printed {
    std::string text;
    bool hangs = false;
  };
  FakeFiles* files_;
  std::map<std::string, Printed> outputs_;
  std::string systemFolder_ = "C:\\Windows\\system32";
  std::string windowsFolder_ = "C:\\Windows";
  int openFailure_ = 0;
};

}  // namespace platform::fake
