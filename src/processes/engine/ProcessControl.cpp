// Opening a process only while it runs a given file, and ending it with an outcome that
// says whether it is gone.
#include "processes/engine/ProcessControl.h"

#include <string>

#include "processes/engine/ModPowerRemoval.h"

namespace processes {
namespace {

using platform::ProcessAccess;

// Only FileNotFound is taken to mean that the process has ended. Every other error gives Refused,
// so IsGone is not true for a process that may still run.
EndOutcome RefusalOf(const base::Error& error) {
  if (error.number == base::errc::FileNotFound) return EndOutcome::Gone;
  return EndOutcome::Refused;
}

}  // namespace

bool ProcessControl::IsUntouchable(uint32_t id) { return id == 0 || id == platform_.processes().CurrentProcessId(); }

OpenedProcess ProcessControl::Open(uint32_t id) {
  if (IsUntouchable(id)) return OpenedProcess{nullptr, EndOutcome::Untouchable};
  return OpenHandle(id);
}

OpenedProcess ProcessControl::OpenToExamine(uint32_t id) {
  if (id == 0) return OpenedProcess{nullptr, EndOutcome::Untouchable};
  return OpenHandle(id);
}

OpenedProcess ProcessControl::OpenHandle(uint32_t id) {
  OpenedProcess opened;
  platform::Processes& processes = platform_.processes();
  auto process = processes.OpenProcess(id, ProcessAccess::Query | ProcessAccess::Terminate);
  // A process we may look at but not end is still told apart by what it runs.
  if (!process && process.error().number == base::errc::PermissionDenied) {
    // The second try asks for less and is made only after a denial; other errors keep their first
    // meaning. Its handle counts as opened, and the missing right shows up when End calls
    // Terminate.
    process = processes.OpenProcess(id, ProcessAccess::Query);
  }
  if (!process) {
    opened.refusal = RefusalOf(process.error());
    return opened;
  }
  // `refusal` keeps its default, Refused, on success, so it has a meaning only while `handle` is
  // null.
  opened.handle = std::move(*process);
  return opened;
}

OpenedProcess ProcessControl::OpenRunning(uint32_t id, std::string_view path) {
  OpenedProcess opened = Open(id);
  if (!opened) return opened;
  std::string asked(path);
  // Only Windows paths are rewritten: elsewhere a backslash can be part of a file name, and
  // collapsing it would name another file.
  if (platform::WindowsPaths(platform_.files())) asked = NormalizeProcessPath(asked, platform_.shell().WindowsFolder());
  auto runs = opened.handle->RunsFile(asked);
  if (!runs || !*runs) {
    // Dropping the handle makes the result test false, so a caller cannot go on to end a process
    // that runs something else.
    opened.handle.reset();
    // An executable that cannot be told (a kernel thread's none) is no file asked for.
    opened.refusal = !runs && runs.error().number != base::errc::PathFileAccessError ? RefusalOf(runs.error())
                                                                                     : EndOutcome::OtherProgram;
  }
  return opened;
}

OpenedProcess ProcessControl::OpenRunning(uint32_t id, const platform::FileIdentity& image) {
  OpenedProcess opened = Open(id);
  if (!opened) return opened;
  auto identity = opened.handle->ImageIdentity();
  // An identity that cannot be read counts as no match: a process is handed out only once its file
  // is proven to be `image`.
  if (!identity || *identity != image) {
    opened.handle.reset();
    opened.refusal = !identity && identity.error().number != base::errc::PathFileAccessError
                         ? RefusalOf(identity.error())
                         : EndOutcome::OtherProgram;
  }
  return opened;
}

EndOutcome ProcessControl::End(platform::ProcessHandle& process) {
  // Asked again here because OpenToExamine hands out handles to this program too.
  if (IsUntouchable(process.Id())) return EndOutcome::Untouchable;
  auto ended = process.Terminate(0);
  if (ended) return EndOutcome::Ended;
  // Finer than RefusalOf: only a denial is Refused here, and any other failure but FileNotFound is
  // NotEnded.
  switch (ended.error().number) {
    case base::errc::FileNotFound: return EndOutcome::Gone;
    case base::errc::PermissionDenied: return EndOutcome::Refused;
    default: return EndOutcome::NotEnded;
  }
}

EndOutcome ProcessControl::EndRunning(uint32_t id, std::optional<std::string_view> path) {
  // An empty text is still a path and must match; only an absent one skips the comparison.
  OpenedProcess opened = path ? OpenRunning(id, *path) : Open(id);
  if (!opened) return opened.refusal;
  return End(*opened.handle);
}

void ProcessControl::Count(EndOutcome outcome, SweepOutcome& sweep) const {
  // Gone and Untouchable change neither number.
  if (outcome == EndOutcome::Ended) {
    ++sweep.ended;
  } else if (outcome == EndOutcome::Refused || outcome == EndOutcome::NotEnded) {
    ++sweep.notEnded;
  }
}

SweepOutcome ProcessControl::EndAllRunning(const platform::FileIdentity& image, uint32_t except) {
  SweepOutcome sweep;
  auto ids = platform_.processes().ProcessIds();
  if (!ids) return sweep;
  // The ids are taken once, so a process started during the sweep is not visited. With `except` at
  // 0 nothing more is skipped, as Open turns pid 0 away anyway.
  for (uint32_t id : *ids) {
    if (id == except) continue;
    OpenedProcess opened = OpenRunning(id, image);
    // Only a process shown to run `image` is counted; one that OpenRunning turned away leaves both
    // numbers as they are.
    if (opened) Count(End(*opened.handle), sweep);
  }
  return sweep;
}

SweepOutcome ProcessControl::EndAllRunning(std::string_view path) {
  SweepOutcome sweep;
  auto ids = platform_.processes().ProcessIds();
  if (!ids) return sweep;
  for (uint32_t id : *ids) {
    // The path is compared anew for each id, whereas the other overload holds on to one file
    // identity.
    OpenedProcess opened = OpenRunning(id, path);
    if (opened) Count(End(*opened.handle), sweep);
  }
  return sweep;
}

}  // namespace processes
