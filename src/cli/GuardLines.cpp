// The texts of the Linux guard.
#include "cli/GuardLines.h"

#include "cli/WatchLines.h"

namespace cli {
namespace {

using protection::FileAction;
using protection::GuardNote;

std::string AccessText(platform::GuardAccess access) {
  return access == platform::GuardAccess::Execute ? "exec" : "open";
}

// Three of the reasons quote the note's own failureText. The deadline appears only for a verdict
// that came too late: 250 ms reads "no verdict within 250 ms".
std::string ReasonText(const GuardNote& note, std::chrono::milliseconds deadline) {
  using protection::Unjudged;
  switch (note.unjudged) {
    case Unjudged::FactsUnreadable: return "its facts cannot be read (" + note.failureText + ")";
    case Unjudged::ContentUnreadable: return "it cannot be read (" + note.failureText + ")";
    case Unjudged::NoVerdictInTime: return "no verdict within " + std::to_string(deadline.count()) + " ms";
    case Unjudged::Overloaded: return "too many requests at once";
    case Unjudged::ChecksStalled: return "the checks do not finish";
    case Unjudged::InternalError: return "the check failed (" + note.failureText + ")";
    // None leaves the switch for the general word below. With no default label, a compiler can
    // point out an enumerator that has no text yet.
    case Unjudged::None: break;
  }
  return "unchecked";
}

}  // namespace

std::string BlockLine(const protection::BlockReport& report) {
  std::string line = report.path + ": " + report.threatName;
  const std::string by = AccessText(report.access) + " by pid " + std::to_string(report.processId);
  // Here the program got to run before the verdict, so the line also counts what was ended. An
  // exec by pid 41 with 2 ended and 1 not reads "FOUND after its exec by pid 41 was let go
  // unchecked (2 of its programs ended, 1 NOT ENDED)".
  if (report.kind == GuardNote::Kind::FoundAfterAllowed) {
    line += " FOUND after its " + by + " was let go unchecked (" + std::to_string(report.processesEnded) +
            " of its programs ended";
    if (report.processesNotEnded > 0) line += ", " + std::to_string(report.processesNotEnded) + " NOT ENDED";
    line += ")";
  } else {
    line += " BLOCKED (" + by + ")";
  }
  // The ending is shared with ThreatLine and brings its own leading comma.
  return line + FileActionText(report.action, report.quarantine, report.keptBecause);
}

bool BlockFailed(const protection::BlockReport& report) {
  // KeptByRule and FileGone are no failures: nothing that was asked for went undone.
  return report.action == FileAction::QuarantineFailed || report.action == FileAction::CopiedOriginalKept ||
         report.processesNotEnded > 0;
}

std::string NoteText(const GuardNote& note, std::chrono::milliseconds deadline) {
  switch (note.kind) {
    case GuardNote::Kind::AllowedUnjudged:
      return "kestrix-cli watch: let go unchecked: " + note.path + " (" + AccessText(note.access) + " by pid " +
             std::to_string(note.processId) + "): " + ReasonText(note, deadline);
    case GuardNote::Kind::NotesDropped:
      return "kestrix-cli watch: " + std::to_string(note.count) + " more notes of the guard were dropped";
    case GuardNote::Kind::GuardFailed:
      return "kestrix-cli watch: the guard stopped (" + note.failureText +
             "); listed programs are ended after they start";
    // These two kinds are worded by BlockLine from a BlockReport, so they yield an empty text
    // here.
    case GuardNote::Kind::Blocked:
    case GuardNote::Kind::FoundAfterAllowed: break;
  }
  return {};
}

}  // namespace cli
