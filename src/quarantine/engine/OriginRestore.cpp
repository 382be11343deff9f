// Restore to the original place. The folders are checked one by one from the root,
// and the file only ever appears by a rename that refuses an existing target.
#include "quarantine/engine/OriginRestore.h"

#include <random>

#include "quarantine/engine/ActivityLog.h"
#include "quarantine/engine/ClsHuffman.h"
#include "quarantine/engine/ModQuarantine.h"
#include "quarantine/engine/OriginRecords.h"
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

// The length of the root part of a full path: "/", "C:\", or "\\server\share\".
size_t RootLength(std::string_view path, char separator) {
  if (separator == '/') return 1;
  if (!path.starts_with("\\\\")) return 3;
  const size_t server = path.find('\\', 2);
  if (server == std::string_view::npos) return path.size();
  const size_t share = path.find('\\', server + 1);
  return share == std::string_view::npos ? path.size() : share + 1;
}

// Makes each missing folder of `folder` and checks each one there: a real folder,
// never a link. Gives the refusal or failure, or nothing when the folder is ready.
std::optional<OriginRestoreOutcome> PrepareFolder(platform::Files& files, const std::string& folder) {
  const char separator = files.Separator();
  size_t start = RootLength(folder, separator);
  while (start < folder.size()) {
    size_t next = folder.find(separator, start);
    if (next == std::string::npos) next = folder.size();
    if (next == start) {
      // A doubled separator.
      ++start;
      continue;
    }
    const std::string step = folder.substr(0, next);
    start = next + 1;
    auto attributes = files.GetAttributes(step);
    if (!attributes) {
      if (auto made = files.CreateFolder(step); !made)
        return Refused(OriginRestoreStatus::Failed, step + ": " + made.error().text);
      attributes = files.GetAttributes(step);
    }
    if (attributes && (*attributes & platform::attr::ReparsePoint) != 0)
      return Refused(OriginRestoreStatus::DestinationRefused, step + ": a link is in the place of the folder");
    if (!attributes || (*attributes & platform::attr::Directory) == 0)
      return Refused(OriginRestoreStatus::DestinationRefused, step + ": not a folder");
  }
  return std::nullopt;
}

// A hidden name nobody can guess ahead, so that no link can be waiting under it.
std::string StagingName() {
  std::random_device random;
  std::uniform_int_distribution<unsigned> digits(0, 15);
  std::string name = ".kx-restore-";
  for (int i = 0; i < 16; ++i) name += "0123456789abcdef"[digits(random)];
  return name + ".tmp";
}

}  // namespace

bool IsFullPath(std::string_view path, char separator) {
  if (separator == '/') return path.starts_with('/');
  if (path.starts_with("\\\\")) return path.size() > 2;
  const auto letter = static_cast<unsigned char>(path.empty() ? 0 : path[0]);
  return path.size() >= 3 && ((letter | 0x20) >= 'a' && (letter | 0x20) <= 'z') && path[1] == ':' && path[2] == '\\';
}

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
  if (!IsFullPath(original, separator) || name.empty() || name == "." || name == "..")
    return Refused(OriginRestoreStatus::DestinationRefused, original + ": not a full path to a file");
  const std::string container = platform::JoinPath(files, QuarantineFolder(platform), item);
  if (!IsExistingFile(platform, container) || files.FileSize(container).value_or(0) == 0)
    return Refused(OriginRestoreStatus::ContainerMissing, {});

  std::string folder = original.substr(0, original.size() - name.size());
  if (folder.size() > RootLength(folder, separator) && folder.ends_with(separator)) folder.pop_back();
  if (auto refused = PrepareFolder(files, folder)) return *refused;

  const std::string staging = platform::JoinPath(files, folder, StagingName());
  if (files.Exists(staging)) return Refused(OriginRestoreStatus::Failed, staging + ": already there");
  ClsHuffman huffman;
  auto decoded = huffman.DecodeFile(files, container, staging);
  if (!decoded || !*decoded) {
    (void)files.Delete(staging);
    if (decoded) return Refused(OriginRestoreStatus::ContainerMissing, {});
    return Refused(OriginRestoreStatus::Failed, decoded.error().text);
  }
  OriginRestoreOutcome outcome;
  for (int n = 1; n <= kMaxOriginNameChoices && outcome.restoredPath.empty(); ++n) {
    const std::string candidate = platform::JoinPath(files, folder, RestoredName(name, n));
    auto moved = files.Rename(staging, candidate);
    if (moved) {
      outcome.restoredPath = candidate;
      outcome.renamed = n > 1;
    } else if (moved.error().number != base::errc::FileAlreadyExists) {
      (void)files.Delete(staging);
      return Refused(OriginRestoreStatus::Failed, candidate + ": " + moved.error().text);
    }
  }
  if (outcome.restoredPath.empty()) {
    (void)files.Delete(staging);
    return Refused(OriginRestoreStatus::Failed, base::RuntimeErrorText(base::errc::FileAlreadyExists));
  }
  outcome.status = OriginRestoreStatus::Restored;
  if (auto logged = WriteLog(platform, std::string(kRestoreLogEntry) + std::string(item)); !logged)
    outcome.logFailure = logged.error();
  outcome.itemKept = !ForceDeleteFile(platform, container);
  // The record goes with its item: an item left behind keeps it, so it can still be restored.
  if (!outcome.itemKept) outcome.recordKept = !RemoveOriginRecord(platform, item);
  return outcome;
}

}  // namespace quarantine
