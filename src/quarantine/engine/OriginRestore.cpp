// Restore to the original place. The folders are walked by handle from the root, the
// file is written and renamed inside the last one, and it only ever appears by a
// rename that refuses an existing target.
#include "quarantine/engine/OriginRestore.h"

#include <memory>
#include <optional>

#include "quarantine/engine/ActivityLog.h"
#include "quarantine/engine/ClsHuffman.h"
#include "quarantine/engine/ModQuarantine.h"
#include "quarantine/engine/OriginRecords.h"
#include "quarantine/engine/PathPiece.h"
#include "quarantine/engine/QuarantineStore.h"

namespace quarantine {
namespace {

// As many free names as the quarantine's own restore tries.
constexpr int kMaxOriginNameChoices = 100000;

OriginRestoreOutcome Refused(OriginRestoreStatus status, std::string text) {
  OriginRestoreOutcome outcome;
  outcome.status = status;
  outcome.failureText = std::move(text);
  return outcome;
}

enum class MakeMissing { No, Yes };

// The folder `folder` (a full path) opened by handles: its root by its path, then each
// folder below it by name inside the one before, never following a link, so that a
// folder swapped for a link at any moment does not lead elsewhere. With MakeMissing::Yes
// a missing folder is made (and opened in the same step). Gives the folder, or the
// refusal or failure of the restore.
struct WalkedFolder {
  std::unique_ptr<platform::FolderHandle> handle;
  std::optional<OriginRestoreOutcome> refused;
};

WalkedFolder WalkToFolder(platform::Files& files, const std::string& folder, MakeMissing make) {
  const char separator = files.Separator();
  const size_t rootLength = platform::RootLength(files, folder);
  const std::string root = folder.substr(0, rootLength);
  WalkedFolder walked;
  auto opened = files.OpenFolder(root);
  if (!opened) {
    walked.refused = Refused(OriginRestoreStatus::Failed, root + ": " + opened.error().text);
    return walked;
  }
  walked.handle = std::move(*opened);
  size_t start = rootLength;
  while (start < folder.size()) {
    size_t next = folder.find(separator, start);
    if (next == std::string::npos) next = folder.size();
    const std::string name = folder.substr(start, next - start);
    const std::string step = folder.substr(0, next);
    start = next + 1;
    // A doubled separator.
    if (name.empty()) continue;
    auto below = walked.handle->OpenFolder(name);
    if (!below && below.error().number == base::errc::PathNotFound && make == MakeMissing::Yes)
      below = walked.handle->CreateFolder(name);
    if (!below) {
      const int number = below.error().number;
      if (number == base::errc::PathFileAccessError)
        walked.refused =
            Refused(OriginRestoreStatus::DestinationRefused, step + ": a link is in the place of the folder");
      else if (number == base::errc::FileAlreadyExists ||
               (number == base::errc::PathNotFound && make == MakeMissing::Yes))
        walked.refused = Refused(OriginRestoreStatus::DestinationRefused, step + ": not a folder");
      else
        walked.refused = Refused(OriginRestoreStatus::Failed, step + ": " + below.error().text);
      walked.handle.reset();
      return walked;
    }
    walked.handle = std::move(*below);
  }
  return walked;
}

}  // namespace

OriginRestoreOutcome RestoreToOrigin(platform::Platform& platform, std::string_view item) {
  platform::Files& files = platform.files();
  const char separator = files.Separator();
  if (item.empty() || item.find_first_of("\\/") != std::string_view::npos ||
      item.find(".zeq") == std::string_view::npos)
    return Refused(OriginRestoreStatus::NotAnItem, {});
  auto record = ReadOriginRecord(platform, item);
  if (!record) return Refused(OriginRestoreStatus::Failed, record.error().text);
  if (!*record) return Refused(OriginRestoreStatus::NoRecord, {});
  const std::string original = (*record)->originalPath;
  if (!(*record)->ownerTrusted) return Refused(OriginRestoreStatus::RecordNotTrusted, original);
  const std::string name = PathPiece(original, PathPart::Last, separator);
  if (!platform::IsFullPath(files, original) || name.empty() || name == "." || name == "..")
    return Refused(OriginRestoreStatus::DestinationRefused, original + ": not a full path to a file");
  const std::string container = platform::JoinPath(files, QuarantineFolder(platform), item);
  if (!IsExistingFile(platform, container) || files.FileSize(container).value_or(0) == 0)
    return Refused(OriginRestoreStatus::ContainerMissing, {});

  std::string folder = original.substr(0, original.size() - name.size());
  if (folder.size() > platform::RootLength(files, folder) && folder.ends_with(separator)) folder.pop_back();

  auto content = files.ReadAll(container);
  if (!content) return Refused(OriginRestoreStatus::Failed, content.error().text);
  if (content->empty()) return Refused(OriginRestoreStatus::ContainerMissing, {});
  ClsHuffman huffman;
  if (auto decoded = huffman.DecodeByte(*content, content->size()); !decoded)
    return Refused(OriginRestoreStatus::Failed, decoded.error().text);

  WalkedFolder walked = WalkToFolder(files, folder, MakeMissing::Yes);
  if (walked.refused) return *walked.refused;
  platform::FolderHandle& destination = *walked.handle;
  const std::string staging = platform::TemporaryFileName(platform.processes().CurrentProcessId());
  auto written = destination.CreateNewFile(staging, *content);
  if (!written)
    return Refused(OriginRestoreStatus::Failed,
                   platform::JoinPath(files, folder, staging) + ": " + written.error().text);
  platform::FileHandle& file = **written;

  OriginRestoreOutcome outcome;
  std::string restoredName;
  for (int n = 1; n <= kMaxOriginNameChoices && restoredName.empty(); ++n) {
    const std::string candidate = RestoredName(name, n);
    auto moved = destination.RenameFile(staging, candidate, file);
    if (moved) {
      restoredName = candidate;
      outcome.renamed = n > 1;
    } else if (moved.error().number != base::errc::FileAlreadyExists) {
      (void)destination.RemoveFile(staging, file);
      const std::string reason =
          moved.error().number == base::errc::PathFileAccessError ? std::string(kNameTakenText) : moved.error().text;
      return Refused(OriginRestoreStatus::Failed, platform::JoinPath(files, folder, candidate) + ": " + reason);
    }
  }
  if (restoredName.empty()) {
    (void)destination.RemoveFile(staging, file);
    return Refused(OriginRestoreStatus::Failed, base::RuntimeErrorText(base::errc::FileAlreadyExists));
  }

  // The file is in the folder held; whether that folder is still at the recorded place
  // is asked afresh, so that the path reported is where the file is.
  WalkedFolder now = WalkToFolder(files, folder, MakeMissing::No);
  if (!now.handle || now.handle->Identity() != destination.Identity()) {
    outcome.status = OriginRestoreStatus::FolderMoved;
    auto moved = destination.CurrentPath();
    if (moved) outcome.restoredPath = platform::JoinPath(files, *moved, restoredName);
    return outcome;
  }
  outcome.restoredPath = platform::JoinPath(files, folder, restoredName);
  outcome.status = OriginRestoreStatus::Restored;
  if (auto logged = WriteLog(platform, std::string(kRestoreLogEntry) + std::string(item)); !logged)
    outcome.logFailure = logged.error();
  outcome.itemKept = !ForceDeleteFile(platform, container);
  // The record goes with its item: an item left behind keeps it, so it can still be restored.
  if (!outcome.itemKept) outcome.recordKept = !RemoveOriginRecord(platform, item);
  return outcome;
}

}  // namespace quarantine
