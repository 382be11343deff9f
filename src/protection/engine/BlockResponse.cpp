// The response to a blocked file.
#include "protection/engine/BlockResponse.h"

#include <algorithm>

#include "processes/engine/ProcessControl.h"

namespace protection {
namespace {

// Files remembered as handled; each holds a descriptor.
constexpr size_t kMostHandled = 64;

}  // namespace

BlockResponse::BlockResponse(platform::Platform& platform, KeepFileRule keepFile)
    : platform_(platform), keepFile_(std::move(keepFile)), store_(platform) {}

BlockReport BlockResponse::Handle(const GuardNote& note) {
  BlockReport report;
  report.kind = note.kind;
  report.access = note.access;
  report.processId = note.processId;
  report.path = note.path;
  report.threatName = note.threatName;
  report.fingerprint = note.fingerprint;
  report.digest = note.digest;

  auto earlier = std::find_if(handled_.begin(), handled_.end(),
                              [&](const Handled& entry) { return entry.identity == note.identity; });
  if (note.kind == GuardNote::Kind::FoundAfterAllowed) {
    // By the file the request holds, whatever its name leads to now.
    const processes::SweepOutcome swept = processes::ProcessControl(platform_).EndAllRunning(note.identity);
    report.processesEnded = swept.ended;
    report.processesNotEnded = swept.notEnded;
  }
  // A failed quarantine is tried again.
  if (earlier != handled_.end() && earlier->report.action != FileAction::QuarantineFailed) {
    report.action = earlier->report.action;
    report.quarantine = earlier->report.quarantine;
    report.keptBecause = earlier->report.keptBecause;
    report.handledBefore = true;
    return report;
  }

  if (std::string kept = keepFile_ ? keepFile_(note.path) : std::string(); !kept.empty()) {
    report.action = FileAction::KeptByRule;
    report.keptBecause = std::move(kept);
  } else if (!note.request) {
    report.quarantine.reason = "the file was not held open";
  } else {
    quarantine::MatchedFile file;
    file.path = note.path;
    // The content taken must still be what was listed: by its digest when a hash
    // entry listed it, otherwise by its fingerprint.
    if (!note.digest) file.fingerprint = note.fingerprint;
    file.digest = note.digest;
    file.opened = &note.request->File();
    report.quarantine = store_.QuarantineMatch(file);
    switch (report.quarantine.status) {
      case quarantine::QuarantineStatus::Quarantined: report.action = FileAction::Quarantined; break;
      case quarantine::QuarantineStatus::CopiedOriginalKept: report.action = FileAction::CopiedOriginalKept; break;
      default: report.action = FileAction::QuarantineFailed; break;
    }
  }
  if (earlier != handled_.end()) handled_.erase(earlier);
  handled_.push_back(Handled{note.request, note.identity, report});
  if (handled_.size() > kMostHandled) handled_.pop_front();
  return report;
}

}  // namespace protection
