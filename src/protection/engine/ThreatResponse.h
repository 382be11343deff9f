// The response to a running program whose file is a known threat: match, alert, end
// it, keep its file in quarantine and remove it, and count what was done.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "protection/engine/ProtectionHost.h"
#include "quarantine/engine/QuarantineStore.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/ModSignature.h"

namespace protection {

/// A rule that keeps a detected file where it is (its process is still ended): the
/// reason to report, or an empty text to let the file be quarantined.
using KeepFileRule = std::function<std::string(std::string_view path)>;

class ThreatResponse {
 public:
  ThreatResponse(platform::Platform& platform, const signatures::ModSignature& signatures, ProtectionHost& host,
                 KeepFileRule keepFile = {});

  /// Checks one running program's file. Counts it as looked at, fingerprints it and
  /// walks the signature records, letting events run at each and ending (false) as
  /// soon as `keepGoing` or the host says protection is off. A file that cannot be
  /// read never matches. On a match: the alert, the process `processId` ended (only
  /// when it runs exactly this file), every other process running this file ended,
  /// the file put into quarantine and removed once its container gives back the same
  /// bytes (otherwise kept, with the failure reported), `processId` set to 0; true.
  bool CheckRunningFile(const std::string& path, uint32_t& processId, const std::function<bool()>& keepGoing = {});

  /// Files no record matches are then checked by the hash store too (its entries' names
  /// become the threat names; none: fingerprints alone). The store must outlive this.
  void UseHashes(const signatures::HashStore* hashes) { hashes_ = hashes; }

  /// Ends the process with exit code 0 when its main executable is `path` (ignoring
  /// letter case on Windows); never pid 0 or the calling program. True when ended.
  bool KillProcessById(uint32_t processId, std::string_view path);

  /// Counts the detected file as deleted when it left its place, and brings the
  /// alert up in every case.
  void DeleteDetectedFile(const ThreatReport& report);

 private:
  platform::Platform& platform_;
  const signatures::ModSignature& signatures_;
  const signatures::HashStore* hashes_ = nullptr;
  ProtectionHost& host_;
  KeepFileRule keepFile_;
  quarantine::QuarantineStore store_;
};

}  // namespace protection
