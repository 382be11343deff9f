// The response to a running program whose file is a known threat.
#include "protection/engine/ThreatResponse.h"

#include <array>

#include "quarantine/engine/ModQuarantine.h"
#include "signatures/engine/Fingerprint.h"

namespace protection {

ThreatResponse::ThreatResponse(platform::Platform& platform, const signatures::ModSignature& signatures,
                               ProtectionHost& host, KeepFileRule keepFile)
    : platform_(platform), signatures_(signatures), host_(host), keepFile_(std::move(keepFile)), store_(platform) {}

bool ThreatResponse::CheckRunningFile(const std::string& path, uint32_t& processId,
                                      const std::function<bool()>& keepGoing) {
  host_.CountLookedAt();
  auto going = [&] { return host_.ProtectionOn() && (!keepGoing || keepGoing()); };
  std::array<uint8_t, signatures::kFingerprintSpan> head;
  auto read = platform_.files().ReadAt(path, 0, head);
  // What cannot be read would share the fingerprint of every short file.
  if (!read) return false;
  const std::string fingerprint = signatures::FingerprintOfHead(std::span<const uint8_t>(head.data(), *read));

  const signatures::SignatureRecord* match = nullptr;
  for (const signatures::SignatureRecord& record : signatures_.Records()) {
    if (!going()) return false;
    host_.PumpEvents();
    if (!going()) return false;
    host_.ShowCheckedPath(path);
    if (record.Fingerprint == fingerprint) {
      match = &record;
      break;
    }
  }
  if (match == nullptr) return false;

  ThreatReport report;
  report.path = path;
  report.threatName = match->ThreatName;
  report.processId = processId;
  host_.ThreatFound(report);
  report.processEnded = KillProcessById(processId, path);
  // The file's attributes are not reset here: a file that is kept keeps them, and
  // the quarantine clears a read-only mark through the handle that removes the file.
  host_.PumpEvents();
  report.othersEnded = quarantine::KillProcessesByPath(platform_, path);

  if (std::string kept = keepFile_ ? keepFile_(path) : std::string(); !kept.empty()) {
    report.action = FileAction::KeptByRule;
    report.keptBecause = std::move(kept);
  } else {
    report.quarantine =
        store_.QuarantineMatch(quarantine::MatchedFile{path, fingerprint, {}, nullptr}, [this] { host_.PumpEvents(); });
    switch (report.quarantine.status) {
      case quarantine::QuarantineStatus::Quarantined: report.action = FileAction::Quarantined; break;
      case quarantine::QuarantineStatus::CopiedOriginalKept: report.action = FileAction::CopiedOriginalKept; break;
      default: report.action = FileAction::QuarantineFailed; break;
    }
    if (report.action == FileAction::QuarantineFailed) host_.QuarantineFailed(report);
  }
  DeleteDetectedFile(report);
  processId = 0;
  host_.ThreatHandled(report);
  return true;
}

bool ThreatResponse::KillProcessById(uint32_t processId, std::string_view path) {
  const auto process = quarantine::OpenProcessRunning(platform_, processId, path);
  return process && process->Terminate(0).ok();
}

void ThreatResponse::DeleteDetectedFile(const ThreatReport& report) {
  if (report.action == FileAction::Quarantined) host_.FileDeleted(report);
  host_.RaiseAlert();
}

}  // namespace protection
