// Ending a listed process: only while its id still runs the program that was listed,
// and never the idle process or this program.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Platform.h"

namespace processes {

enum class EndOutcome {
  /// The process was ended (exit code 0).
  Ended,
  /// Pid 0 or this program itself: never ended.
  Untouchable,
  /// No process has the id any more.
  Gone,
  /// The id now runs another executable than the one given.
  OtherProgram,
  /// The system refused to open or end the process.
  Refused,
};

/// Ends the process `processId` with exit code 0. With `expectedPath`, only when the
/// process, looked at through the handle that ends it, still runs that executable
/// (paths normalised as the list shows them, compared as the platform compares
/// paths). Waits, as Processes::Terminate does, until it has ended.
EndOutcome EndListedProcess(platform::Platform& platform, uint32_t processId,
                            std::optional<std::string_view> expectedPath);

}  // namespace processes
