// The events of what the engines did.
#include "events/engine/OutcomeEvents.h"

namespace events {
namespace {

// Failed leaves the switch and shares the last return with any value not listed, so the caller
// gets a word in every case. The views point at literals and outlive the call.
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

// These words describe the file alone. What became of the program goes into the event's process
// field, so "quarantined" here can stand in an event whose kind is Failed.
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

// Failure is tested before the file's fate: a file that was quarantined while one of its processes
// still runs gives Failed, not Quarantined. Moving the switch up would hide the running process
// from the event's id and severity.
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
  // Reached when the file action settled nothing, as with FileGone. The end of the reported
  // process then decides: Ended gives Ended, while Gone, for example, gives Found.
  return report.processEnd == processes::EndOutcome::Ended ? EventKind::Ended : EventKind::Found;
}

// Works as ThreatKind does, but from process counts, and with one more step between failure and
// file action.
EventKind BlockKind(const protection::BlockReport& report) {
  using protection::FileAction;
  if (report.processesNotEnded > 0 || report.action == FileAction::CopiedOriginalKept ||
      report.action == FileAction::QuarantineFailed) {
    return EventKind::Failed;
  }
  // Comes after the failure test and before the file action: a blocked program whose file was kept
  // by a rule is Blocked, not Kept, and the outcome field still says "kept".
  if (report.kind == protection::GuardNote::Kind::Blocked) return EventKind::Blocked;
  switch (report.action) {
    case FileAction::KeptByRule: return EventKind::Kept;
    case FileAction::Quarantined: return EventKind::Quarantined;
    default: break;
  }
  return report.processesEnded > 0 ? EventKind::Ended : EventKind::Found;
}

// The first match wins. For a late find with two processes ended and one not, the result is
// "not-ended"; with both counts at zero it is "gone". A Blocked report says "blocked" without
// looking at the counts.
std::string_view BlockProcessName(const protection::BlockReport& report) {
  if (report.kind == protection::GuardNote::Kind::Blocked) return "blocked";
  if (report.processesNotEnded > 0) return "not-ended";
  return report.processesEnded > 0 ? "ended" : "gone";
}

// Which kind of signature matched, and what of it is told: a hash entry's digest or
// the fingerprint of a fingerprint record.
void PutSignature(SecurityEvent& event, const std::optional<platform::Digest>& digest, const std::string& fingerprint) {
  // The digest's presence decides both fields, so the signature kind and the value told with it
  // cannot disagree.
  event.signature = std::string(digest ? kHashSignature : kFingerprintSignature);
  event.fingerprint = digest ? platform::ToHex(*digest) : fingerprint;
}

}  // namespace

// The event's time is set when the object is constructed, so it is the moment of reporting, not
// one taken from the detection. The same holds for the other builders below.
SecurityEvent DetectionEvent(const scanner::Detection& detection, const quarantine::QuarantineOutcome* quarantine) {
  SecurityEvent event;
  event.path = detection.path;
  event.threat = detection.threatName;
  PutSignature(event, detection.digest, detection.fingerprint);
  if (quarantine == nullptr) {
    event.kind = EventKind::Found;
    event.action = "none";
    event.outcome = "found";
    return event;
  }
  // Whatever is not Quarantined() counts as Failed, a copy with the original kept included; the
  // outcome word then tells these cases apart.
  event.kind = quarantine->Quarantined() ? EventKind::Quarantined : EventKind::Failed;
  event.action = "quarantine";
  event.outcome = std::string(QuarantineOutcomeName(quarantine->status));
  // Item and reason are copied whatever the status, so a failed attempt passes on what the store
  // filled in.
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
  PutSignature(event, report.digest, report.fingerprint);
  // What was asked is worked out from the result: KeptByRule means keeping was intended, and
  // everything else, FileGone too, is reported as a wish to quarantine.
  event.action = report.action == FileAction::KeptByRule ? "end-and-keep" : "end-and-quarantine";
  event.outcome = std::string(FileOutcomeName(report.action));
  event.process = std::string(ProcessOutcomeName(report.processEnd));
  // An id of 0 stands for no process. The pid then stays unset, which leaves it out of the JSON
  // object and makes it an empty field in the log entry.
  if (report.processId != 0) event.pid = report.processId;
  // A copy exists in these two cases, so there is an item to name even when the original stayed in
  // place.
  if (report.action == FileAction::Quarantined || report.action == FileAction::CopiedOriginalKept) {
    event.item = report.quarantine.itemName;
  }
  // The reason comes from the rule or from the quarantine attempt, depending on the action.
  // Quarantined and FileGone leave it empty at this point.
  if (report.action == FileAction::KeptByRule) {
    event.reason = report.keptBecause;
  } else if (report.action == FileAction::CopiedOriginalKept || report.action == FileAction::QuarantineFailed) {
    event.reason = report.quarantine.reason;
  }
  // Appended last so that it adds to a reason already set. With a count of 2 and the reason
  // "access denied" the text is "access denied; 2 other processes running it could not be ended";
  // without a reason, it starts at the count.
  if (report.othersNotEnded > 0) {
    const std::string others = std::to_string(report.othersNotEnded) + " other process" +
                               (report.othersNotEnded == 1 ? "" : "es") + " running it could not be ended";
    event.reason = event.reason.empty() ? others : event.reason + "; " + others;
  }
  return event;
}

// Fills the same fields as ThreatEvent by the same rules for item and reason, so a change to those
// rules belongs in both. The differences are the process word, which comes from BlockProcessName,
// and the action's verb.
SecurityEvent BlockEvent(const protection::BlockReport& report) {
  using protection::FileAction;
  SecurityEvent event;
  event.kind = BlockKind(report);
  event.path = report.path;
  event.threat = report.threatName;
  PutSignature(event, report.digest, report.fingerprint);
  const bool blocked = report.kind == protection::GuardNote::Kind::Blocked;
  const bool keep = report.action == FileAction::KeptByRule;
  // Two independent choices give four words: Blocked or a late find picks "block" or "end", and
  // KeptByRule picks "keep" over "quarantine".
  event.action =
      blocked ? (keep ? "block-and-keep" : "block-and-quarantine") : (keep ? "end-and-keep" : "end-and-quarantine");
  event.outcome = std::string(FileOutcomeName(report.action));
  event.process = std::string(BlockProcessName(report));
  if (report.processId != 0) event.pid = report.processId;
  if (report.action == FileAction::Quarantined || report.action == FileAction::CopiedOriginalKept) {
    event.item = report.quarantine.itemName;
  }
  if (keep) {
    event.reason = report.keptBecause;
  } else if (report.action == FileAction::CopiedOriginalKept || report.action == FileAction::QuarantineFailed) {
    event.reason = report.quarantine.reason;
  }
  if (report.processesNotEnded > 0) {
    const std::string running = std::to_string(report.processesNotEnded) + " process" +
                                (report.processesNotEnded == 1 ? "" : "es") + " running it could not be ended";
    event.reason = event.reason.empty() ? running : event.reason + "; " + running;
  }
  return event;
}

// The path is where the file is now, not the item's place in quarantine. Threat and signature stay
// empty, and ToJson still writes them as empty texts.
SecurityEvent RestoreEvent(const std::string& item, const std::string& restoredPath, bool toOrigin) {
  SecurityEvent event;
  event.kind = EventKind::Restored;
  event.path = restoredPath;
  event.item = item;
  event.action = toOrigin ? "restore-to-origin" : "restore";
  event.outcome = "restored";
  return event;
}

// The file is gone for good, so the path stays empty and the item name alone identifies what was
// deleted.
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
