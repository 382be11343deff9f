// The lines kestrix-cli watch prints for the threats it deals with.
#include "cli/WatchLines.h"

#include "events/engine/OutcomeEvents.h"

namespace cli {
namespace {

std::string OtherProcesses(size_t count) {
  return std::to_string(count) + (count == 1 ? " other process" : " other processes");
}

std::string ProcessText(const protection::ThreatReport& report) {
  using processes::EndOutcome;
  const std::string pid = std::to_string(report.processId);
  switch (report.processEnd) {
    case EndOutcome::Ended: return " STOPPED (pid " + pid + ")";
    case EndOutcome::Gone: return " FOUND (pid " + pid + " had ended)";
    // Another file of its name matched, or no process was named: nothing to say of it.
    case EndOutcome::OtherProgram: return " FOUND";
    case EndOutcome::Untouchable: return " FOUND, NOT ENDED (pid " + pid + ": Kestrix itself)";
    case EndOutcome::Refused: return " FOUND, NOT ENDED (pid " + pid + ": the system refused)";
    case EndOutcome::NotEnded: return " FOUND, NOT ENDED (pid " + pid + ": it still runs after being ended)";
  }
  return {};
}

}  // namespace

std::string ThreatLine(const protection::ThreatReport& report) {
  using protection::FileAction;
  std::string line = report.path + ": " + report.threatName + ProcessText(report);
  if (report.othersEnded > 0) line += ", " + OtherProcesses(report.othersEnded) + " running it ended";
  if (report.othersNotEnded > 0) {
    line += ", " + OtherProcesses(report.othersNotEnded) + " running it could not be ended";
  }
  return line + FileActionText(report.action, report.quarantine, report.keptBecause);
}

std::string FileActionText(protection::FileAction action, const quarantine::QuarantineOutcome& quarantine,
                           const std::string& keptBecause) {
  using protection::FileAction;
  switch (action) {
    case FileAction::Quarantined: return ", quarantined as " + quarantine.itemName;
    case FileAction::CopiedOriginalKept:
      return ", copied into quarantine as " + quarantine.itemName + ", the original could not be removed (" +
             quarantine.reason + ")";
    case FileAction::QuarantineFailed: return ", quarantine failed: " + quarantine.reason;
    case FileAction::KeptByRule: return ", file kept: " + keptBecause;
    case FileAction::FileGone: return ", its file no longer has a name: nothing to quarantine";
  }
  return {};
}

// The event's kind is the one rule of what failed, so that the exit code and the
// system's log agree.
bool ActionFailed(const protection::ThreatReport& report) {
  return events::ThreatEvent(report).kind == events::EventKind::Failed;
}

}  // namespace cli
