// The response to a running program whose file is a known threat: match, alert, end
// it, keep its file in quarantine and remove it, and count what was done.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "processes/engine/ProcessControl.h"
#include "protection/engine/ProtectionHost.h"
#include "quarantine/engine/QuarantineStore.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/ModSignature.h"

namespace protection {

/// A rule that keeps a detected file where it is (its process is still ended): the
/// reason to report, or an empty text to let the file be quarantined.
using KeepFileRule = std::function<std::string(std::string_view path)>;

/// What looking at a running program's file came to.
enum class Verdict {
  /// Nothing could be read (the process or its file could not be opened): not looked at.
  Unread,
  /// Looked at: no threat (or the check was ended early).
  Clean,
  /// A threat, dealt with.
  Threat,
};

class ThreatResponse {
 public:
  ThreatResponse(platform::Platform& platform, const signatures::ModSignature& signatures, ProtectionHost& host,
                 KeepFileRule keepFile = {});

  /// Checks the executable of the running process `processId`, read through the
  /// process (ProcessHandle::ReadImageAt): the file it runs, also when that file was
  /// deleted or its name given to another file since it started. A process that cannot
  /// be opened or whose file cannot be read is not looked at (Unread, not counted).
  /// Otherwise it counts as looked at and is matched as CheckRunningFile matches. On a
  /// match: the alert, the process ended, every other process of the same file ended,
  /// and the file at the process's path put into quarantine (or kept by the rule) when
  /// the process still runs the file there; when no name leads to its file any more
  /// there is nothing to quarantine (FileAction::FileGone). Sets `processId` to 0 and
  /// gives Threat; `report`, when given, receives what ThreatHandled was told.
  Verdict CheckRunningProcess(uint32_t& processId, const std::function<bool()>& keepGoing = {},
                              ThreatReport* report = nullptr);

  /// Checks one file of a running program (a module, or a file named as its own) by its
  /// path. Counts it as looked at, fingerprints it and walks the signature records,
  /// letting events run at each and ending (false) as soon as `keepGoing` or the host
  /// says protection is off. A file that cannot be read (or is a link, a folder, a
  /// device) never matches. On a match: the alert, the process `processId` ended when
  /// it runs this very file, every other process running it ended, the file put into
  /// quarantine and removed once its container gives back the same bytes (otherwise
  /// kept, with the failure reported), `processId` set to 0; true. A `processId` of 0
  /// names no process (its report says OtherProgram).
  bool CheckRunningFile(const std::string& path, uint32_t& processId, const std::function<bool()>& keepGoing = {},
                        ThreatReport* report = nullptr);

  /// Files no record matches are then checked by the hash store too, read whole
  /// through the handle on the file (its entries' names become the threat names; none:
  /// fingerprints alone). The store must outlive this.
  void UseHashes(const signatures::HashStore* hashes) { hashes_ = hashes; }

  /// Counts the detected file as deleted when it left its place, and brings the
  /// alert up in every case.
  void DeleteDetectedFile(const ThreatReport& report);

 private:
  /// The first record whose fingerprint is `fingerprint`, walked as the check walks
  /// them; none without a match or once the check must end.
  const signatures::SignatureRecord* Match(const std::string& path, const std::string& fingerprint,
                                           const std::function<bool()>& going);
  /// Ends the other programs of the file, deals with the file and reports; the process
  /// that was examined has been dealt with already.
  void Respond(ThreatReport& report, const platform::FileIdentity& image, platform::FolderHandle* folder,
               bool fileAtPath);
  /// The first hash entry that lists the open file; none without a store, a match, or
  /// once the check must end.
  std::optional<signatures::HashMatch> MatchByHash(platform::FileHandle& file, const std::function<bool()>& going);

  platform::Platform& platform_;
  const signatures::ModSignature& signatures_;
  const signatures::HashStore* hashes_ = nullptr;
  ProtectionHost& host_;
  KeepFileRule keepFile_;
  quarantine::QuarantineStore store_;
  processes::ProcessControl control_;
};

}  // namespace protection
