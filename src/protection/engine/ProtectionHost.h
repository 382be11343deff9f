// What the protection engines ask of the program around them: the on/off state, a
// way to let pending events run, and where their counts, alerts and reports go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "platform/Digests.h"
#include "processes/engine/ProcessControl.h"
#include "quarantine/engine/QuarantineStore.h"

namespace protection {

/// What became of a detected threat's file.
enum class FileAction {
  /// In quarantine, and the original is gone.
  Quarantined,
  /// In quarantine, but the original could not be removed (quarantine.reason).
  CopiedOriginalKept,
  /// Not quarantined and kept (quarantine.reason says why).
  QuarantineFailed,
  /// Kept by the rule of the caller (a file of the system's own folders).
  KeptByRule,
  /// No name leads to the program's file any more (it was deleted, or its name given
  /// to another file, since the program started): there is nothing to quarantine.
  FileGone,
};

/// One threat dealt with.
struct ThreatReport {
  /// The file's path; for a program whose file has no name any more (FileGone) the
  /// name it ran from, as the system gives it.
  std::string path;
  std::string threatName;
  /// What matched: the fingerprint of a fingerprint record, or the digest of a hash
  /// entry (the fingerprint is then empty).
  std::string fingerprint;
  std::optional<platform::Digest> digest;
  /// The process that was examined (0 when none was given).
  uint32_t processId = 0;
  /// What became of that process: OtherProgram when it does not run the file found
  /// (another file of its name matched).
  processes::EndOutcome processEnd = processes::EndOutcome::OtherProgram;
  /// Other processes running the same file: ended, and still running (the system
  /// refused, or they did not end).
  size_t othersEnded = 0;
  size_t othersNotEnded = 0;
  FileAction action = FileAction::QuarantineFailed;
  quarantine::QuarantineOutcome quarantine;
  /// The text of the rule that kept the file (KeptByRule).
  std::string keptBecause;

  /// A process of the file is still running: the examined one (when it runs the file)
  /// or another.
  bool SomeProcessRuns() const {
    return processEnd == processes::EndOutcome::Refused || processEnd == processes::EndOutcome::NotEnded ||
           processEnd == processes::EndOutcome::Untouchable || othersNotEnded > 0;
  }
};

class ProtectionHost {
 public:
  /// True while protection is on and the program is not ending; every pass and
  /// every check re-reads it between items.
  virtual bool ProtectionOn() const = 0;
  /// Lets pending events run (clicks, timers, painting); they may switch
  /// protection or start another pass.
  virtual void PumpEvents() = 0;

  /// A full pass begins: the count of what was looked at starts again from 0.
  virtual void ResetLookedAt() = 0;
  /// One more process or file looked at.
  virtual void CountLookedAt() = 0;
  /// The file being checked now.
  virtual void ShowCheckedPath(std::string_view path) = 0;
  /// A running program's file matched: counted as found and moved, and the alert
  /// shows it. Comes before anything is done about it.
  virtual void ThreatFound(const ThreatReport& report) = 0;
  /// The file could not be put into quarantine (and is kept).
  virtual void QuarantineFailed(const ThreatReport& report) = 0;
  /// The detected file was removed from its place.
  virtual void FileDeleted(const ThreatReport& report) = 0;
  /// The alert window comes up (after every threat, whatever became of the file).
  virtual void RaiseAlert() = 0;
  /// The threat has been dealt with; the report is final.
  virtual void ThreatHandled(const ThreatReport& report) = 0;

  /// Processes in the latest watch pass.
  virtual void ShowProcessCount(size_t count) = 0;
  /// The module list was rebuilt (the console keeps it in a hidden list).
  virtual void ModuleListRebuilt(const std::vector<std::string>& lines) = 0;
  /// The full pass failed and ended early.
  virtual void FullPassFailed(const base::Error& error) = 0;

 protected:
  ~ProtectionHost() = default;
};

}  // namespace protection
