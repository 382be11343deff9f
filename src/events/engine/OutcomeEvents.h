// The events of what the engines did: a scan's detection and its quarantine, a threat
// the watch dealt with, a restore or delete of a quarantined item, a switch of
// protection.
#pragma once

#include <cstdint>
#include <string>

#include "events/engine/SecurityEvent.h"
#include "protection/engine/ProtectionHost.h"
#include "quarantine/engine/QuarantineStore.h"
#include "scanner/engine/ModScanning.h"

namespace events {

/// The signature kind of every match today: the file fingerprint.
inline constexpr std::string_view kFingerprintSignature = "fingerprint";

/// A scan's detection: Found when nothing was asked (`quarantine` null); otherwise
/// Quarantined, or Failed with the outcome ("copied-original-kept",
/// "not-the-matched-file", "failed") and its reason.
SecurityEvent DetectionEvent(const scanner::Detection& detection, const quarantine::QuarantineOutcome* quarantine);

/// A threat of a running program: Failed when a process of the file still runs or the
/// file stayed in place against the action; Kept when a rule kept the file; Quarantined;
/// Ended when the file had no name left and the program was ended; Found otherwise.
SecurityEvent ThreatEvent(const protection::ThreatReport& report);

/// An item restored as `restoredPath` (`toOrigin`: to the place it came from).
SecurityEvent RestoreEvent(const std::string& item, const std::string& restoredPath, bool toOrigin);

/// An item deleted from the quarantine.
SecurityEvent DeleteEvent(const std::string& item);

/// Real-time protection switched on or off.
SecurityEvent ProtectionEvent(bool on);

}  // namespace events
