// Starting programs and documents, the system's own folders, and the speaker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"

namespace platform {

/// What a console program printed on its standard output.
struct CapturedOutput {
  /// The first bytes it printed, at most the number asked for, as printed.
  std::string bytes;
  /// It printed more than was kept (the rest was read and dropped).
  bool cut = false;
  /// It was still running, or its output was still open, when the wait ran out; it
  /// was ended with whatever it started, so `bytes` may be partial.
  bool timedOut = false;
};

/// Failures are base::Error values: 53 when the program or document does not exist,
/// 70 when the system refuses access, 52 for an empty or malformed path, 75 for any
/// other refusal (no program is associated with a document, the system cannot start it).
class Shell {
 public:
  virtual ~Shell() = default;

  /// Starts the program at the full path `program` with `arguments` (one command-line
  /// text; empty for none), in a normal, focused window, and returns at once without
  /// waiting for it. The path is used exactly as given: it is never looked up through
  /// the search path or the current folder, so a relative path or a bare name fails (52).
  virtual base::Expected<void> StartProgram(std::string_view program, std::string_view arguments) = 0;

  /// Runs the console program at the full path `program` with `arguments`, with no
  /// window, its standard output into a pipe that is drained while it runs: the first
  /// `keepBytes` bytes are kept, the rest read and dropped. The run is done when the
  /// program has ended and every process holding its output (programs it started) has
  /// closed it, but it takes at most `timeoutMs`: then the program and everything it
  /// started are ended and the output is marked timed out. Whatever the program
  /// started is ended when the run returns in any case (Linux: its own process group;
  /// Windows: a job object). Standard input and error are not redirected. Only the
  /// pipe's write end reaches the program. The path is used as given (never searched
  /// for), like StartProgram's; a program that cannot be started fails as StartProgram
  /// does, and a pipe that cannot be read fails (75) after the program was ended.
  virtual base::Expected<CapturedOutput> RunCaptured(std::string_view program, std::string_view arguments,
                                                     size_t keepBytes, uint32_t timeoutMs) = 0;

  /// Hands `target` (an address or a document's path) to the shell's default handler,
  /// with `workingFolder` as the folder it starts in, in a normal window. Fails when
  /// no handler takes it.
  virtual base::Expected<void> OpenWithShell(std::string_view target, std::string_view workingFolder) = 0;

  /// The system folder (on Windows GetSystemDirectory's answer, "C:\Windows\system32";
  /// on Linux "/usr/bin"), without a trailing separator. Empty when the system gives none.
  virtual std::string SystemFolder() = 0;

  /// The Windows folder ("C:\Windows"; on Linux "/usr/bin", where the same tools would
  /// live), without a trailing separator. Empty when the system gives none.
  virtual std::string WindowsFolder() = 0;

  /// Sounds the speaker at `frequencyHz` for `durationMs` and returns when it ends.
  /// Silent where the machine has no speaker (Wine, Linux); never fails.
  virtual void Beep(uint32_t frequencyHz, uint32_t durationMs) = 0;
};

/// A shell where nothing can be started and no folder is known: what a platform
/// without shell services offers.
Shell& UnavailableShell();

}  // namespace platform
