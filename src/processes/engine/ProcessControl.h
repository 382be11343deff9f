// The one answer to "does this process still run this file, and may we end it?": a
// process is opened only while it runs the file asked for, never pid 0 or this program,
// and ending it gives a typed outcome that says whether it is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/Platform.h"

namespace processes {

enum class EndOutcome {
  /// It was ended and is gone.
  Ended,
  /// No process has the id (any more): it ended by itself.
  Gone,
  /// The id runs another file than the one named: another program under a reused id,
  /// or a program whose file was deleted or replaced since it started.
  OtherProgram,
  /// Pid 0 or this program itself: never ended.
  Untouchable,
  /// The system refused to open or end it (rights, a protected process).
  Refused,
  /// It was told to end and still runs after the wait (it ignores the signal, or the
  /// system failed otherwise).
  NotEnded,
};

/// True when no process is left running: Ended or Gone.
constexpr bool IsGone(EndOutcome outcome) { return outcome == EndOutcome::Ended || outcome == EndOutcome::Gone; }

/// A process opened to be ended, or why it could not be.
struct OpenedProcess {
  /// Opened to read its executable and to end it (only to read it where the system
  /// refuses the right to end it: End then says Refused).
  std::unique_ptr<platform::ProcessHandle> handle;
  /// Why there is no handle: Gone, OtherProgram, Untouchable or Refused.
  EndOutcome refusal = EndOutcome::Refused;
  explicit operator bool() const { return handle != nullptr; }
};

/// What ending every process of one file did.
struct SweepOutcome {
  size_t ended = 0;
  /// Processes of that file still running: refused, or not ended.
  size_t notEnded = 0;
};

class ProcessControl {
 public:
  explicit ProcessControl(platform::Platform& platform) : platform_(platform) {}

  /// Pid 0 (the idle process on Windows, a process group on Linux) and this program.
  bool IsUntouchable(uint32_t id);

  /// Opens process `id` when it runs the file at `path` now: its executable is that
  /// file, by identity, a link at `path` not followed (see ProcessHandle::RunsFile).
  /// A path in the forms a Windows process list gives ("\??\", "\SystemRoot\") is
  /// normalised first. Untouchable for pid 0 and this program, Gone for a process that
  /// is not there, OtherProgram for one that runs another file, Refused when the
  /// system does not let us look.
  OpenedProcess OpenRunning(uint32_t id, std::string_view path);
  /// Opens process `id` when its executable is the file `image` (as ImageIdentity and
  /// FileHandle::Identity name files); refusals as OpenRunning gives them.
  OpenedProcess OpenRunning(uint32_t id, const platform::FileIdentity& image);
  /// Opens process `id` whatever it runs; refusals as OpenRunning gives them.
  OpenedProcess Open(uint32_t id);
  /// Opens process `id` to look at what it runs, this program included (End still
  /// never ends it); pid 0 is Untouchable.
  OpenedProcess OpenToExamine(uint32_t id);

  /// Ends an opened process with exit code 0 and waits until it is gone: Ended only
  /// then. Untouchable for pid 0 and this program, Gone when it had ended already,
  /// Refused, NotEnded when it still runs.
  EndOutcome End(platform::ProcessHandle& process);

  /// OpenRunning (Open when no path is given), then End.
  EndOutcome EndRunning(uint32_t id, std::optional<std::string_view> path);

  /// Ends every process whose executable is the file `image` (as ImageIdentity and
  /// FileHandle::Identity name files), but `except`, pid 0 and this program.
  SweepOutcome EndAllRunning(const platform::FileIdentity& image, uint32_t except = 0);
  /// Ends every process that runs the file at `path` now (OpenRunning's rule).
  SweepOutcome EndAllRunning(std::string_view path);

 private:
  /// Opens the process for ending, or only for looking where ending is refused.
  OpenedProcess OpenHandle(uint32_t id);
  /// Counts one process of the file that was asked to end.
  void Count(EndOutcome outcome, SweepOutcome& sweep) const;

  platform::Platform& platform_;
};

}  // namespace processes
