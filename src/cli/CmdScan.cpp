// kestrix-cli scan [--quarantine] PATH...: the panel's walk, filter and matching, and
// files named on the command line.
#include <map>

#include "cli/Commands.h"
#include "events/engine/OutcomeEvents.h"
#include "platform/FullPath.h"
#include "quarantine/engine/QuarantineStore.h"
#include "scanner/engine/DetectionTexts.h"
#include "scanner/engine/ModScanning.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/ModSignature.h"

namespace cli {
namespace {

/// The scan panel's words for a PATH that names nothing.
constexpr std::string_view kNoFolderText = "路径未找到！ !";

class LineObserver final : public scanner::ScanObserver {
 public:
  LineObserver(Context& context, quarantine::QuarantineStore* store) : context_(context), store_(store) {}

  void OnDetection(const scanner::Detection& detection) override {
    ++detections;
    std::string line = detection.path + ": " + detection.threatName + " FOUND";
    const quarantine::QuarantineOutcome* outcome = nullptr;
    if (store_ != nullptr) {
      // A file that matches several records is quarantined once; its later lines say
      // the same.
      auto done = quarantined_.find(detection.path);
      if (done == quarantined_.end()) {
        const quarantine::QuarantineOutcome result = store_->QuarantineMatch(quarantine::MatchedFile{
            detection.path, detection.fingerprint, detection.root, detection.folder, detection.digest});
        if (!result.Quarantined()) ++failures;
        if (result.originFailure) {
          context_.Err("warning: " + result.itemName + ": where it came from could not be recorded (" +
                       result.originFailure->text + ")");
        }
        done = quarantined_.emplace(detection.path, result).first;
      }
      outcome = &done->second;
      line += OutcomeText(*outcome);
    }
    const events::SecurityEvent event = events::DetectionEvent(detection, outcome);
    context_.Report(event);
    if (context_.json) {
      context_.OutJson(events::ToJson(event));
    } else {
      context_.Out(line);
    }
  }

  void OnUnreadable(std::string_view path, const base::Error& error) override {
    ++unreadable;
    context_.Err(std::string(path) + ": cannot be read (" + error.text + ")");
  }

  uint64_t detections = 0;
  uint64_t failures = 0;
  uint64_t unreadable = 0;

 private:
  static std::string OutcomeText(const quarantine::QuarantineOutcome& outcome) {
    using quarantine::QuarantineStatus;
    switch (outcome.status) {
      case QuarantineStatus::Quarantined: return ", quarantined as " + outcome.itemName;
      case QuarantineStatus::CopiedOriginalKept:
        return ", copied into quarantine as " + outcome.itemName + ", the original could not be removed (" +
               outcome.reason + ")";
      case QuarantineStatus::NotTheMatchedFile:
        return ", not quarantined: not the file that matched (" + outcome.reason + ")";
      case QuarantineStatus::Failed: break;
    }
    return outcome.reason.empty() ? ", quarantine failed" : ", quarantine failed (" + outcome.reason + ")";
  }

  Context& context_;
  quarantine::QuarantineStore* store_;
  std::map<std::string, quarantine::QuarantineOutcome> quarantined_;
};

}  // namespace

int RunScan(Context& context, std::span<const std::string> args) {
  const Command& command = CommandNamed("scan");
  bool quarantineFound = false;
  std::vector<std::string> paths;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--quarantine") {
      quarantineFound = true;
    } else if (options && !arg.empty() && arg[0] == '-' && arg != "-") {
      return UsageError(context, command, "unknown option " + arg);
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) return UsageError(context, command, "expected at least one PATH");
  platform::Platform& platform = context.platform;

  signatures::ModSignature store(platform.files(), platform.system(), context.databasePath);
  // Scanning without signatures would call every file clean.
  if (auto loaded = store.LoadSignatures(); !loaded) {
    context.Err(signatures::LoadFailureText(loaded.error()));
    return kExitError;
  }

  // A damaged hash store is not used at all; the scan goes on by fingerprint and ends
  // in an error, so that the missing half is never taken for a clean result.
  signatures::HashStore hashes;
  const std::string hashPath = signatures::HashStorePathBeside(platform.files(), context.databasePath);
  const auto hashesLoaded = hashes.Load(platform.files(), hashPath);
  if (!hashesLoaded) context.Err(signatures::HashStoreFailureText(hashPath, hashesLoaded.error()));

  quarantine::QuarantineStore quarantineStore(platform);
  LineObserver observer(context, quarantineFound ? &quarantineStore : nullptr);
  // Overlapping PATHs make one run: each file is looked at once.
  scanner::ModScanning scanning(platform, store, scanner::Overlap::LookOnce);
  scanning.UseHashes(&hashes);
  // A file named after a folder that holds it is noted by that folder's walk.
  for (const std::string& given : paths) {
    const std::string path = platform::FullPath(given);
    if (!path.empty() && !platform.files().IsDirectory(path)) scanning.ExpectFile(path);
  }
  uint64_t missing = 0;
  for (const std::string& given : paths) {
    // In full: the origin record of a file quarantined here must lead back to it from anywhere.
    const std::string path = platform::FullPath(given);
    if (!path.empty() && platform.files().IsDirectory(path)) {
      scanning.ScanFolder(path, observer);
    } else if (!path.empty() && platform.files().Exists(path)) {
      scanning.ScanFile(path, observer);
    } else if (!path.empty() && scanning.WasLookedAt(path)) {
      // Found under an earlier PATH and moved into quarantine since: done, not missing.
    } else {
      ++missing;
      context.Err(given + ": " + std::string(kNoFolderText));
    }
  }

  if (context.json) {
    events::JsonObject summary;
    summary["summary"] = "scan";
    summary["time"] = events::Rfc3339Utc(std::chrono::system_clock::now());
    summary["scanned_objects"] = scanning.ScannedObjectCount();
    summary["scanned_folders"] = scanning.ScannedFolderCount();
    summary["infected_files"] = observer.detections;
    summary["quarantine_failures"] = observer.failures;
    summary["unreadable"] = observer.unreadable;
    summary["missing"] = missing;
    context.OutJson(summary);
  } else {
    context.Out("Scanned objects: " + std::to_string(scanning.ScannedObjectCount()));
    context.Out("Scanned folders: " + std::to_string(scanning.ScannedFolderCount()));
    context.Out("Infected files: " + std::to_string(observer.detections));
  }
  // As clamscan does: an error wins over "found", so that a skipped folder or a file
  // left in place is never taken for a finished job.
  if (missing != 0 || observer.unreadable != 0 || observer.failures != 0 || !hashesLoaded) return kExitError;
  return observer.detections == 0 ? kExitOk : kExitFound;
}

}  // namespace cli
