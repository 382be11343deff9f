// kestrix-cli scan [--quarantine] PATH: the panel's walk, filter and matching.
#include <map>

#include "cli/Commands.h"
#include "quarantine/engine/QuarantineStore.h"
#include "scanner/engine/ModScanning.h"
#include "scanner/engine/DetectionTexts.h"
#include "signatures/engine/ModSignature.h"

namespace cli {
namespace {

/// The scan panel's words for a PATH that names no folder.
constexpr std::string_view kNoFolderText = "路径未找到！ !";

class LineObserver final : public scanner::ScanObserver {
 public:
  LineObserver(Context& context, quarantine::QuarantineStore* store) : context_(context), store_(store) {}

  void OnDetection(const scanner::Detection& detection) override {
    ++detections;
    std::string line = detection.path + ": " + detection.threatName + " FOUND";
    if (store_ != nullptr) {
      // A file that matches several records is quarantined once; its later lines name
      // the same item.
      auto done = quarantined_.find(detection.path);
      if (done == quarantined_.end()) {
        const quarantine::QuarantineOutcome outcome = store_->QuarantineFile(detection.path);
        done = quarantined_.emplace(detection.path, outcome.Quarantined() ? outcome.itemName : std::string()).first;
      }
      line += done->second.empty() ? ", quarantine failed" : ", quarantined as " + done->second;
    }
    context_.Out(line);
  }

  uint64_t detections = 0;

 private:
  Context& context_;
  quarantine::QuarantineStore* store_;
  std::map<std::string, std::string> quarantined_;
};

}  // namespace

int RunScan(Context& context, std::span<const std::string> args) {
  const Command& command = CommandNamed("scan");
  bool quarantineFound = false;
  std::vector<std::string> paths;
  for (const std::string& arg : args) {
    if (arg == "--quarantine") {
      quarantineFound = true;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return UsageError(context, command, "unknown option " + arg);
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 1) return UsageError(context, command, "expected one PATH");
  platform::Platform& platform = context.platform;
  if (paths[0].empty() || !platform.files().IsDirectory(paths[0])) {
    context.Err(kNoFolderText);
    return kExitError;
  }

  signatures::ModSignature store(platform.files(), platform.system(), context.databasePath);
  // Scanning without signatures would call every file clean.
  if (auto loaded = store.LoadSignatures(); !loaded) {
    context.Err(signatures::LoadFailureText(loaded.error()));
    return kExitError;
  }

  quarantine::QuarantineStore quarantineStore(platform);
  LineObserver observer(context, quarantineFound ? &quarantineStore : nullptr);
  scanner::ModScanning scanning(platform, store);
  scanning.ScanFolder(paths[0], observer);

  context.Out("Scanned objects: " + std::to_string(scanning.ScannedObjectCount()));
  context.Out("Scanned folders: " + std::to_string(scanning.ScannedFolderCount()));
  context.Out("Infected files: " + std::to_string(observer.detections));
  return observer.detections == 0 ? kExitOk : kExitFound;
}

}  // namespace cli
