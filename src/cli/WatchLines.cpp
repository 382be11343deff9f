// The lines kestrix-cli watch prints for the threats it deals with.
#include "cli/WatchLines.h"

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
  switch (report.action) {
    case FileAction::Quarantined: line += ", quarantined as " + report.quarantine.itemName; break;
    case FileAction::CopiedOriginalKept:
      line += ", copied into quarantine as " + report.quarantine.itemName + ", the original could not be removed (" +
              report.quarantine.reason + ")";
      break;
    case FileAction::QuarantineFailed: line += ", quarantine failed: " + report.quarantine.reason; break;
    case FileAction::KeptByRule: line += ", file kept: " + report.keptBecause; break;
    case FileAction::FileGone: line += ", its file no longer has a name: nothing to quarantine"; break;
  }
  return line;
}

bool ActionFailed(const protection::ThreatReport& report) {
  using protection::FileAction;
  return report.SomeProcessRuns() || report.action == FileAction::CopiedOriginalKept ||
         report.action == FileAction::QuarantineFailed;
}

}  // namespace cli
