// Ending a listed process, checked through the handle that ends it.
#include "processes/engine/ProcessEnd.h"

#include "processes/engine/ModPowerRemoval.h"
#include "quarantine/engine/ModQuarantine.h"

namespace processes {

EndOutcome EndListedProcess(platform::Platform& platform, uint32_t processId,
                            std::optional<std::string_view> expectedPath) {
  platform::Processes& processes = platform.processes();
  // Tested before anything is opened, so neither process is ever asked for the right to end it.
  if (processId == 0 || processId == processes.CurrentProcessId()) return EndOutcome::Untouchable;
  auto process = processes.OpenProcess(processId, platform::ProcessAccess::Query | platform::ProcessAccess::Terminate);
  if (!process) return process.error().number == base::errc::FileNotFound ? EndOutcome::Gone : EndOutcome::Refused;
  // Without a path the process is ended whatever it runs.
  if (expectedPath) {
    auto image = (*process)->MainImagePath();
    if (!image) return image.error().number == base::errc::FileNotFound ? EndOutcome::Gone : EndOutcome::Refused;
    const std::string running = NormalizeProcessPath(*image, platform.shell().WindowsFolder());
    const std::string expected = NormalizeProcessPath(*expectedPath, platform.shell().WindowsFolder());
    if (!quarantine::SamePath(platform, running, expected)) return EndOutcome::OtherProgram;
  }
  // Ends through the handle whose path was just compared; opening the id again could reach another
  // process.
  auto ended = (*process)->Terminate(0);
  if (ended) return EndOutcome::Ended;
  // FileNotFound means it ended by itself in the meantime; every other failure is reported as
  // Refused.
  return ended.error().number == base::errc::FileNotFound ? EndOutcome::Gone : EndOutcome::Refused;
}

}  // namespace processes
