// What the guard does with a file it blocked: the threat response of a Linux machine,
// acting on the very file that was judged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "protection/engine/BlockingGuard.h"
#include "protection/engine/ProtectionHost.h"
#include "protection/engine/ThreatResponse.h"
#include "quarantine/engine/QuarantineStore.h"

namespace protection {

/// One blocked (or late-found) file and what became of it.
struct BlockReport {
  /// Blocked, or FoundAfterAllowed (its program was let go without a verdict).
  GuardNote::Kind kind = GuardNote::Kind::Blocked;
  platform::GuardAccess access = platform::GuardAccess::Execute;
  uint32_t processId = 0;
  std::string path;
  std::string threatName;
  /// What listed it: the fingerprint, or (by a hash entry) the digest.
  std::string fingerprint;
  std::optional<platform::Digest> digest;
  FileAction action = FileAction::QuarantineFailed;
  quarantine::QuarantineOutcome quarantine;
  std::string keptBecause;
  /// An earlier note of the same file was handled (`action` and `quarantine` are its
  /// outcome); nothing was done about the file again.
  bool handledBefore = false;
  /// FoundAfterAllowed: the programs running the file that were ended, and those that
  /// still run (the system refused, or they did not end).
  size_t processesEnded = 0;
  size_t processesNotEnded = 0;
};

class BlockResponse {
 public:
  /// `keepFile` keeps a file where it is (a file of the system's own folders).
  BlockResponse(platform::Platform& platform, KeepFileRule keepFile);

  /// Handles a Blocked or FoundAfterAllowed note: the file the request holds is put
  /// into quarantine (read through the request, its name removed only while it still
  /// leads to that file) unless the keep rule keeps it; for a late find, the programs
  /// running it are ended first. A file handled for an earlier note (one program's
  /// exec and its open of the same file, a program run again and again) is handled
  /// once, unless its quarantine failed: the later report says handledBefore.
  BlockReport Handle(const GuardNote& note);

 private:
  struct Handled {
    // Held open, so that the file's identity cannot be given to another file meanwhile.
    std::shared_ptr<platform::GuardRequest> request;
    platform::FileIdentity identity;
    BlockReport report;
  };

  platform::Platform& platform_;
  KeepFileRule keepFile_;
  quarantine::QuarantineStore store_;
  std::deque<Handled> handled_;
};

}  // namespace protection
