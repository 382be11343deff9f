// The events of what the engines did: a scan's detection and its quarantine, a threat
// the watch dealt with, a restore or delete of a quarantined item, a switch of
// protection.
#pragma once

#include <cstdint>
#include <string>

#include "events/engine/SecurityEvent.h"
#include "protection/engine/BlockResponse.h"
#include "protection/engine/ProtectionHost.h"
#include "quarantine/engine/QuarantineStore.h"
#include "scanner/engine/ModScanning.h"

namespace events {

/// The signature kind of a match by the file fingerprint.
inline constexpr std::string_view kFingerprintSignature = "fingerprint";
/// The signature kind of a match by a hash entry (the event's `fingerprint` is then the
/// digest's hex digits).
inline constexpr std::string_view kHashSignature = "hash";

/// A scan's detection: Found when nothing was asked (`quarantine` null); otherwise
/// Quarantined, or Failed with the outcome ("copied-original-kept",
/// "not-the-matched-file", "failed") and its reason.
SecurityEvent DetectionEvent(const scanner::Detection& detection, const quarantine::QuarantineOutcome* quarantine);

/// A threat of a running program: Failed when a process of the file still runs or the
/// file stayed in place against the action; Kept when a rule kept the file; Quarantined;
/// Ended when the file had no name left and the program was ended; Found otherwise.
SecurityEvent ThreatEvent(const protection::ThreatReport& report);

/// A file the Linux guard blocked or found listed after its program was let go: Failed
/// when a program of it still runs or the file stayed in place against the action;
/// Blocked when its program was stopped before it ran (the outcome says whether the
/// file was quarantined or kept); for a late find Quarantined or Kept, as ThreatEvent.
SecurityEvent BlockEvent(const protection::BlockReport& report);

/// An item restored as `restoredPath` (`toOrigin`: to the place it came from).
SecurityEvent RestoreEvent(const std::string& item, const std::string& restoredPath, bool toOrigin);

/// An item deleted from the quarantine.
SecurityEvent DeleteEvent(const std::string& item);

/// Real-time protection switched on or off.
SecurityEvent ProtectionEvent(bool on);

}  // namespace events
