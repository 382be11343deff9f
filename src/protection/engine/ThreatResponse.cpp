// The response to a running program whose file is a known threat.
#include "protection/engine/ThreatResponse.h"

#include <array>

#include "protection/engine/ProcessImageFile.h"
#include "quarantine/engine/ActivityLog.h"
#include "signatures/engine/FileHashing.h"
#include "signatures/engine/Fingerprint.h"

namespace protection {
namespace {

using Head = std::array<uint8_t, signatures::kFingerprintSpan>;

}  // namespace

ThreatResponse::ThreatResponse(platform::Platform& platform, const signatures::ModSignature& signatures,
                               ProtectionHost& host, KeepFileRule keepFile)
    : platform_(platform),
      signatures_(signatures),
      host_(host),
      keepFile_(std::move(keepFile)),
      store_(platform),
      control_(platform) {}

const signatures::SignatureRecord* ThreatResponse::Match(const std::string& path, const std::string& fingerprint,
                                                         const std::function<bool()>& going) {
  for (const signatures::SignatureRecord& record : signatures_.Records()) {
    if (!going()) return nullptr;
    host_.PumpEvents();
    if (!going()) return nullptr;
    host_.ShowCheckedPath(path);
    if (record.Fingerprint == fingerprint) return &record;
  }
  return nullptr;
}

std::optional<signatures::HashMatch> ThreatResponse::MatchByHash(platform::FileHandle& file,
                                                                 const std::function<bool()>& going) {
  if (hashes_ == nullptr || hashes_->Empty() || !going()) return std::nullopt;
  signatures::HashCheck check = signatures::CheckByHash(*hashes_, file);
  if (check.matches.empty()) return std::nullopt;
  return std::move(check.matches.front());
}

Verdict ThreatResponse::CheckRunningProcess(uint32_t& processId, const std::function<bool()>& keepGoing,
                                            ThreatReport* handled) {
  auto going = [&] { return host_.ProtectionOn() && (!keepGoing || keepGoing()); };
  processes::OpenedProcess opened = control_.OpenToExamine(processId);
  if (!opened) return Verdict::Unread;
  platform::ProcessHandle& process = *opened.handle;
  auto path = process.MainImagePath();
  auto image = process.ImageIdentity();
  if (!path || path->empty() || !image) return Verdict::Unread;
  // Read through the process: the file it runs, whatever its name leads to now.
  Head head;
  auto read = process.ReadImageAt(0, head);
  if (!read) return Verdict::Unread;
  host_.CountLookedAt();
  const std::string fingerprint = signatures::FingerprintOfHead(std::span<const uint8_t>(head.data(), *read));
  const signatures::SignatureRecord* match = Match(*path, fingerprint, going);
  const bool byHash = match == nullptr && hashes_ != nullptr && !hashes_->Empty();
  if (match == nullptr && !byHash) return Verdict::Clean;

  // Its file is quarantined only where its name still leads to that file, opened in a
  // folder held from now on: a folder on the path swapped for a link afterwards cannot
  // send the quarantine elsewhere.
  platform::Files& files = platform_.files();
  auto folder = files.OpenFolder(platform::HoldingFolder(files, *path));
  bool atPath = false;
  std::unique_ptr<platform::FileHandle> file;
  if (folder) {
    auto atName = (*folder)->OpenFile(platform::FileName(files, *path));
    atPath = atName && (*atName)->Identity() == *image;
    if (atPath) file = std::move(*atName);
  }
  // By hash, the file is read whole through the handle on the very file the process
  // runs, or, where its name leads elsewhere now or nowhere, through the process.
  std::optional<signatures::HashMatch> listed;
  if (match == nullptr) {
    if (file) {
      listed = MatchByHash(*file, going);
    } else {
      ProcessImageFile running(process, *image);
      listed = MatchByHash(running, going);
    }
    if (!listed) return Verdict::Clean;
  }
  ThreatReport report;
  report.path = *path;
  report.threatName = match != nullptr ? match->ThreatName : listed->threatName;
  if (match != nullptr) report.fingerprint = fingerprint;
  if (listed) report.digest = listed->digest;
  report.processId = processId;
  host_.ThreatFound(report);
  report.processEnd = control_.End(process);
  file.reset();
  Respond(report, *image, atPath ? folder->get() : nullptr, atPath);
  processId = 0;
  if (handled != nullptr) *handled = report;
  return Verdict::Threat;
}

bool ThreatResponse::CheckRunningFile(const std::string& path, uint32_t& processId,
                                      const std::function<bool()>& keepGoing, ThreatReport* handled) {
  host_.CountLookedAt();
  auto going = [&] { return host_.ProtectionOn() && (!keepGoing || keepGoing()); };
  platform::Files& files = platform_.files();
  // Opened once, a link at its name not followed: what is matched, whose programs are
  // ended and what is quarantined is this one file.
  auto folder = files.OpenFolder(platform::HoldingFolder(files, path));
  if (!folder) return false;
  auto file = (*folder)->OpenFile(platform::FileName(files, path));
  if (!file) return false;
  Head head;
  auto read = (*file)->ReadAt(0, head);
  // What cannot be read would share the fingerprint of every short file.
  if (!read) return false;
  const std::string fingerprint = signatures::FingerprintOfHead(std::span<const uint8_t>(head.data(), *read));
  const signatures::SignatureRecord* match = Match(path, fingerprint, going);
  std::optional<signatures::HashMatch> listed;
  if (match == nullptr) {
    listed = MatchByHash(**file, going);
    if (!listed) return false;
  }

  ThreatReport report;
  report.path = path;
  report.threatName = match != nullptr ? match->ThreatName : listed->threatName;
  if (match != nullptr) report.fingerprint = fingerprint;
  if (listed) report.digest = listed->digest;
  report.processId = processId;
  host_.ThreatFound(report);
  const platform::FileIdentity image = (*file)->Identity();
  if (processId != 0) {
    processes::OpenedProcess examined = control_.OpenRunning(processId, image);
    report.processEnd = examined ? control_.End(*examined.handle) : examined.refusal;
  }
  Respond(report, image, folder->get(), true);
  processId = 0;
  if (handled != nullptr) *handled = report;
  return true;
}

void ThreatResponse::Respond(ThreatReport& report, const platform::FileIdentity& image, platform::FolderHandle* folder,
                             bool fileAtPath) {
  // The file's attributes are not reset here: a file that is kept keeps them, and the
  // quarantine clears a read-only mark through the handle that removes the file.
  host_.PumpEvents();
  const processes::SweepOutcome others = control_.EndAllRunning(image, report.processId);
  report.othersEnded = others.ended;
  report.othersNotEnded = others.notEnded;

  if (!fileAtPath) {
    report.action = FileAction::FileGone;
  } else if (std::string kept = keepFile_ ? keepFile_(report.path) : std::string(); !kept.empty()) {
    report.action = FileAction::KeptByRule;
    report.keptBecause = std::move(kept);
  } else {
    quarantine::MatchedFile matched{report.path, report.fingerprint, {}, folder};
    matched.digest = report.digest;
    matched.programsEnded = true;
    report.quarantine = store_.QuarantineMatch(matched, [this] { host_.PumpEvents(); });
    switch (report.quarantine.status) {
      case quarantine::QuarantineStatus::Quarantined: report.action = FileAction::Quarantined; break;
      case quarantine::QuarantineStatus::CopiedOriginalKept: report.action = FileAction::CopiedOriginalKept; break;
      default: report.action = FileAction::QuarantineFailed; break;
    }
    if (report.action == FileAction::QuarantineFailed) host_.QuarantineFailed(report);
  }
  DeleteDetectedFile(report);
  host_.ThreatHandled(report);
}

void ThreatResponse::DeleteDetectedFile(const ThreatReport& report) {
  if (report.action == FileAction::Quarantined) host_.FileDeleted(report);
  host_.RaiseAlert();
}

}  // namespace protection
