// The quarantine store. Containers and restored files are written under a hidden
// staging name and then renamed, since a rename refuses an existing target: no item
// and no file is ever replaced.
#include "quarantine/engine/QuarantineStore.h"

#include <algorithm>

#include "base/Text.h"
#include "quarantine/engine/ActivityLog.h"
#include "quarantine/engine/ModQuarantine.h"

namespace quarantine {
namespace {

bool EndsWithZeqAnyCase(std::string_view name) {
  return name.size() > 4 && base::text::AsciiLower(name.substr(name.size() - 4)) == ".zeq";
}

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Enough to get past any number of same-named items a user could collect.
constexpr int kMaxNameChoices = 100000;

// Log entries; each is followed by the item's file name.
constexpr std::string_view kRestoreLogEntry = "从隔离目录中还原  ";
constexpr std::string_view kDeleteLogEntry = "从隔离目录中清除   ";

}  // namespace

QuarantineStore::QuarantineStore(platform::Platform& platform) : platform_(platform) {}

std::string QuarantineStore::Folder() const { return QuarantineFolder(platform_); }

std::string QuarantineStore::ItemPath(std::string_view item) const {
  return platform::JoinPath(platform_.files(), Folder(), item);
}

std::string QuarantineStore::StagingPath() const {
  static unsigned counter = 0;
  return ItemPath(".kx-staging-" + std::to_string(platform_.processes().CurrentProcessId()) + "-" +
                  std::to_string(++counter) + ".tmp");
}

std::vector<std::string> QuarantineStore::ListItems() {
  std::vector<std::string> items;
  auto listing = platform_.files().ListFolder(Folder());
  if (!listing) return items;
  for (const platform::DirectoryEntry& entry : *listing) {
    // Hidden items are listed too: on Linux a source named with a leading dot gives one.
    if (entry.IsDirectory()) continue;
    if (EndsWithZeqAnyCase(entry.name)) items.push_back(entry.name);
  }
  std::sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    const std::string foldedA = base::text::AsciiUpper(a);
    const std::string foldedB = base::text::AsciiUpper(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
  });
  return items;
}

bool QuarantineStore::IsListedItem(std::string_view item) {
  if (!IsPlainName(item)) return false;
  const auto items = ListItems();
  return std::find(items.begin(), items.end(), item) != items.end();
}

std::string QuarantineStore::Publish(const std::string& staging, const std::function<std::string(int)>& nameFor) {
  platform::Files& files = platform_.files();
  for (int n = 1; n <= kMaxNameChoices; ++n) {
    const std::string name = nameFor(n);
    auto moved = files.Rename(staging, ItemPath(name));
    if (moved) return name;
    if (moved.error().number != base::errc::FileAlreadyExists) break;
  }
  (void)files.Delete(staging);
  return {};
}

QuarantineOutcome QuarantineStore::QuarantineFile(std::string_view source, const std::function<void()>& yield) {
  platform::Files& files = platform_.files();
  const QuarantineOutcome failed{QuarantineStatus::Failed, {}};
  const std::string title = FileTitleOf(platform_, source);
  (void)files.SetAttributes(source, platform::attr::Normal);
  if (yield) yield();
  KillProcessesByTitle(platform_, title);

  (void)files.CreateFolder(Folder());
  const std::string staging = StagingPath();
  auto encoded = huffman_.EncodeFile(files, source, staging);
  if (!encoded || !*encoded) {
    (void)files.Delete(staging);
    return failed;
  }
  // The original is destroyed only when its container gives back every byte of it.
  auto container = files.ReadAll(staging);
  auto original = files.ReadAll(source);
  bool verified = container && original;
  if (verified) {
    std::vector<uint8_t> decoded = std::move(*container);
    verified = huffman_.DecodeByte(decoded, decoded.size()).ok() && decoded == *original;
  }
  if (!verified) {
    (void)files.Delete(staging);
    return failed;
  }
  const std::string name = std::string(PathPiece(source, PathPart::Last, files.Separator()));
  const std::string lastThree(LastCharacters(name, 3));
  const std::string item = Publish(staging, [&](int n) { return ItemName(title, lastThree, n); });
  if (item.empty()) return failed;

  // Emptied first, so that the content is gone even if the delete then fails.
  (void)files.WriteAllAtomic(source, {});
  (void)files.Delete(source);
  return QuarantineOutcome{QuarantineStatus::Quarantined, item};
}

RestoreOutcome QuarantineStore::Restore(std::string_view item) {
  platform::Files& files = platform_.files();
  RestoreOutcome outcome;
  const std::string plainName = PathPiece(item, PathPart::LastUpToZeq, files.Separator());
  if (!IsPlainName(item) || item.find(".zeq") == std::string_view::npos || plainName.empty()) {
    outcome.status = RestoreStatus::NotAnItem;
    return outcome;
  }
  const std::string container = ItemPath(item);
  const std::string staging = StagingPath();
  auto decoded = huffman_.DecodeFile(files, container, staging);
  if (!decoded) {
    (void)files.Delete(staging);
    outcome.status = RestoreStatus::Failed;
    outcome.failureText = decoded.error().text;
    return outcome;
  }
  if (!*decoded) {
    outcome.status = RestoreStatus::ContainerMissing;
    return outcome;
  }
  outcome.restoredName = Publish(staging, [&](int n) { return RestoredName(plainName, n); });
  if (outcome.restoredName.empty()) {
    outcome.status = RestoreStatus::Failed;
    outcome.failureText = base::RuntimeErrorText(base::errc::PathFileAccessError);
    return outcome;
  }
  outcome.status = RestoreStatus::Restored;
  (void)WriteLog(platform_, std::string(kRestoreLogEntry) + std::string(item));
  outcome.renamed = outcome.restoredName != plainName;
  outcome.itemKept = !ForceDeleteFile(platform_, container);
  return outcome;
}

DeleteStatus QuarantineStore::DeleteItem(std::string_view item) {
  if (!IsPlainName(item)) return DeleteStatus::NotAnItem;
  (void)WriteLog(platform_, std::string(kDeleteLogEntry) + std::string(item));
  return ForceDeleteFile(platform_, ItemPath(item)) ? DeleteStatus::Deleted : DeleteStatus::Kept;
}

DeleteAllOutcome QuarantineStore::DeleteAll() {
  platform::Files& files = platform_.files();
  size_t survivors = 0;
  for (const std::string& item : ListItems()) {
    const std::string path = ItemPath(item);
    (void)files.ForceDelete(path);
    if (IsExistingFile(platform_, path)) ++survivors;
  }
  return DeleteAllOutcome{survivors};
}

}  // namespace quarantine
