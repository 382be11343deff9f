// The events of what the engines did.
#include "events/engine/OutcomeEvents.h"

namespace events {
namespace {

std::string_view QuarantineOutcomeName(quarantine::QuarantineStatus status) {
  using quarantine::QuarantineStatus;
  switch (status) {
    case QuarantineStatus::Quarantined: return "quarantined";
    case QuarantineStatus::CopiedOriginalKept: return "copied-original-kept";
    case QuarantineStatus::NotTheMatchedFile: return "not-the-matched-file";
    case QuarantineStatus::Failed: break;
  }
  return "failed";
}

std::string_view ProcessOutcomeName(processes::EndOutcome outcome) {
  using processes::EndOutcome;
  switch (outcome) {
    case EndOutcome::Ended: return "ended";
    case EndOutcome::Gone: return "gone";
    case EndOutcome::OtherProgram: return "other-program";
    case EndOutcome::Untouchable: return "untouchable";
    case EndOutcome::Refused: return "refused";
    case EndOutcome::NotEnded: break;
  }
  return "not-ended";
}

std::string_view FileOutcomeName(protection::FileAction action) {
  using protection::FileAction;
  switch (action) {
    case FileAction::Quarantined: return "quarantined";
    case FileAction::CopiedOriginalKept: return "copied-original-kept";
    case FileAction::QuarantineFailed: return "failed";
    case FileAction::KeptByRule: return "kept";
    case FileAction::FileGone: break;
  }
  return "file-gone";
}

EventKind ThreatKind(const protection::ThreatReport& report) {
  using protection::FileAction;
  if (report.SomeProcessRuns() || report.action == FileAction::CopiedOriginalKept ||
      report.action == FileAction::QuarantineFailed) {
    return EventKind::Failed;
  }
  switch (report.action) {
    case FileAction::KeptByRule: return EventKind::Kept;
    case FileAction::Quarantined: return EventKind::Quarantined;
    default: break;
  }
  return report.processEnd == processes::EndOutcome::Ended ? EventKind::Ended : EventKind::Found;
}

}  // namespace

SecurityEvent DetectionEvent(const scanner::Detection& detection, const quarantine::QuarantineOutcome* quarantine) {
  SecurityEvent event;
  event.path = detection.path;
  event.threat = detection.threatName;
  event.signature = std::string(kFingerprintSignature);
  event.fingerprint = detection.fingerprint;
  if (quarantine == nullptr) {
    event.kind = EventKind::Found;
    event.action = "none";
    event.outcome = "found";
    return event;
  }
  event.kind = quarantine->Quarantined() ? EventKind::Quarantined : EventKind::Failed;
  event.action = "quarantine";
  event.outcome = std::string(QuarantineOutcomeName(quarantine->status));
  event.item = quarantine->itemName;
  event.reason = quarantine->reason;
  return event;
}

SecurityEvent ThreatEvent(const protection::ThreatReport& report) {
  using protection::FileAction;
  SecurityEvent event;
  event.kind = ThreatKind(report);
  event.path = report.path;
  event.threat = report.threatName;
  event.signature = std::string(kFingerprintSignature);
  event.action = report.action == FileAction::KeptByRule ? "end-and-keep" : "end-and-quarantine";
  event.outcome = std::string(FileOutcomeName(report.action));
  event.process = std::string(ProcessOutcomeName(report.processEnd));
  if (report.processId != 0) event.pid = report.processId;
  if (report.action == FileAction::Quarantined || report.action == FileAction::CopiedOriginalKept) {
    event.item = report.quarantine.itemName;
  }
  if (report.action == FileAction::KeptByRule) {
    event.reason = report.keptBecause;
  } else if (report.action == FileAction::CopiedOriginalKept || report.action == FileAction::QuarantineFailed) {
    event.reason = report.quarantine.reason;
  }
  if (report.othersNotEnded > 0) {
    const std::string others = std::to_string(report.othersNotEnded) + " other process" +
                               (report.othersNotEnded == 1 ? "" : "es") + " running it could not be ended";
    event.reason = event.reason.empty() ? others : event.reason + "; " + others;
  }
  return event;
}

SecurityEvent RestoreEvent(const std::string& item, const std::string& restoredPath, bool toOrigin) {
  SecurityEvent event;
  event.kind = EventKind::Restored;
  event.path = restoredPath;
  event.item = item;
  event.action = toOrigin ? "restore-to-origin" : "restore";
  event.outcome = "restored";
  return event;
}

SecurityEvent DeleteEvent(const std::string& item) {
  SecurityEvent event;
  event.kind = EventKind::Deleted;
  event.item = item;
  event.action = "delete";
  event.outcome = "deleted";
  return event;
}

SecurityEvent ProtectionEvent(bool on) {
  SecurityEvent event;
  event.kind = on ? EventKind::ProtectionOn : EventKind::ProtectionOff;
  event.action = "switch";
  event.outcome = on ? "on" : "off";
  return event;
}

}  // namespace events
