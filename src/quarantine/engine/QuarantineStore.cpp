// The quarantine store. Containers and restored files are written under a hidden
// staging name and then renamed, since a rename refuses an existing target: no item
// and no file is ever replaced.
#include "quarantine/engine/QuarantineStore.h"

#include <algorithm>

#include "base/Text.h"
#include "processes/engine/ProcessControl.h"
#include "quarantine/engine/ActivityLog.h"
#include "quarantine/engine/ModQuarantine.h"
#include "quarantine/engine/OriginRecords.h"
#include "quarantine/engine/PathPiece.h"
#include "signatures/engine/Fingerprint.h"

namespace quarantine {
namespace {

// The length test does two jobs: it keeps substr from starting before the text, and it refuses the
// bare ".zeq", which has no name before its ending. "a.ZEQ" (5 characters) passes, ".zeq" (4) does
// not.
bool EndsWithZeqAnyCase(std::string_view name) {
  return name.size() > 4 && base::text::AsciiLower(name.substr(name.size() - 4)) == ".zeq";
}

// ItemPath joins the name to the quarantine folder as it stands, so anything that could lead out
// of that folder is refused first. Both slashes count on every platform, whichever one is the
// separator there. An embedded NUL is refused too, because system calls taking C strings would see
// a shorter name than the one checked here.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Enough to get past any number of same-named items a user could collect.
constexpr int kMaxNameChoices = 100000;

}  // namespace

QuarantineStore::QuarantineStore(platform::Platform& platform) : platform_(platform) {}

std::string QuarantineStore::Folder() const { return QuarantineFolder(platform_); }

std::string QuarantineStore::ItemPath(std::string_view item) const {
  return platform::JoinPath(platform_.files(), Folder(), item);
}

// The name carries this process's id. RemoveStrayFiles reads it back through TemporaryFileOwner to
// tell a file still being written from one left behind.
std::string QuarantineStore::StagingPath() const {
  return ItemPath(platform::TemporaryFileName(platform_.processes().CurrentProcessId()));
}

void QuarantineStore::RemoveStrayFiles() {
  platform::Files& files = platform_.files();
  auto listing = files.ListFolder(Folder());
  if (!listing) return;
  std::vector<std::string> strays;
  for (const platform::DirectoryEntry& entry : *listing) {
    if (!entry.IsDirectory() && platform::TemporaryFileOwner(entry.name)) strays.push_back(entry.name);
  }
  // The usual case ends here, without the cost of a process snapshot.
  if (strays.empty()) return;
  // Only a writer that is gone left its file for good; a running one (another window,
  // the command line) is still writing it. Without a process list nothing is removed.
  auto running = platform_.processes().Snapshot();
  if (!running) return;
  for (const std::string& name : strays) {
    // The dereference holds because strays only takes names for which TemporaryFileOwner gave a
    // value.
    const uint32_t owner = *platform::TemporaryFileOwner(name);
    // This process counts as alive whatever the snapshot shows, so its own staging files are never
    // removed here.
    const bool alive = owner == platform_.processes().CurrentProcessId() ||
                       std::any_of(running->begin(), running->end(),
                                   [owner](const platform::ProcessEntry& process) { return process.id == owner; });
    if (!alive) (void)files.ForceDelete(ItemPath(name));
  }
}

std::vector<std::string> QuarantineStore::ListItems() {
  auto items = ReadItems();
  return items ? std::move(*items) : std::vector<std::string>();
}

// The folder's existence is asked about only after the listing failed, which tells "nothing
// quarantined yet" (an empty list) from a folder that is there but unreadable (the error).
// ListItems flattens both to an empty list; DeleteAll needs the difference.
base::Expected<std::vector<std::string>> QuarantineStore::ReadItems() {
  std::vector<std::string> items;
  auto listing = platform_.files().ListFolder(Folder());
  if (!listing) {
    // Nothing quarantined yet is no failure.
    if (!platform_.files().Exists(Folder())) return items;
    return listing.error();
  }
  for (const platform::DirectoryEntry& entry : *listing) {
    // Hidden items are listed too: on Linux a source named with a leading dot gives one.
    if (entry.IsDirectory()) continue;
    if (EndsWithZeqAnyCase(entry.name)) items.push_back(entry.name);
  }
  // Letters are folded to upper case, which decides where "_" falls: "ab.zeq" comes before
  // "a_.zeq", as "B" is 66 and "_" is 95. Names that differ only in case compare by their bytes,
  // so "A.zeq" comes before "a.zeq" and the order does not depend on how the folder was listed.
  std::sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    const std::string foldedA = base::text::AsciiUpper(a);
    const std::string foldedB = base::text::AsciiUpper(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
  });
  return items;
}

// The name must match in its exact letter case, although the listing accepts ".zeq" in any case.
// The folder is read afresh at each call.
bool QuarantineStore::IsListedItem(std::string_view item) {
  if (!IsPlainName(item)) return false;
  const auto items = ListItems();
  return std::find(items.begin(), items.end(), item) != items.end();
}

// The rename itself is the test for a free name. Looking first and renaming afterwards would leave
// a gap in which another program could take the name.
std::string QuarantineStore::Publish(const std::string& staging, const std::function<std::string(int)>& nameFor) {
  platform::Files& files = platform_.files();
  for (int n = 1; n <= kMaxNameChoices; ++n) {
    const std::string name = nameFor(n);
    auto moved = files.Rename(staging, ItemPath(name));
    if (moved) return name;
    // Only a taken name is worth another try: if the name for 1 exists, the name for 2 follows.
    // Any other error would meet the next name as well, so it ends the loop and the staging file
    // is removed.
    if (moved.error().number != base::errc::FileAlreadyExists) break;
  }
  (void)files.Delete(staging);
  return {};
}

// The pointer returned belongs either to the caller's MatchedFile or to `owned`, so `owned` must
// live as long as the pointer is used. It stays untouched when the walk's own folder is given.
base::Expected<platform::FolderHandle*> OpenMatchedFolder(platform::Files& files, const MatchedFile& file,
                                                          std::unique_ptr<platform::FolderHandle>& owned) {
  if (file.folder != nullptr) return file.folder;
  const char separator = files.Separator();
  // The trailing separator makes the prefix test stop at a whole folder name: the root "/a/b" must
  // not count as lying above "/a/bc/f".
  const std::string below = file.root.empty() ? std::string() : platform::WithTrailingSeparator(file.root, separator);
  if (!below.empty() && file.path.size() > below.size() && file.path.compare(0, below.size(), below) == 0) {
    auto folder = files.OpenFolder(file.root);
    if (!folder) return folder.error();
    owned = std::move(*folder);
    // Each folder between the root and the file by name, inside the one before it.
    const std::string_view rest = std::string_view(file.path).substr(below.size());
    size_t start = 0;
    // Opens the pieces that end in a separator and leaves the last one, the file's name, to the
    // caller. For "x/y/f.txt" it opens "x" (start 0, end 1), then "y" (start 2, end 3), and stops
    // at "f.txt". A file directly in the root runs no step.
    for (size_t end; (end = rest.find(separator, start)) != std::string_view::npos; start = end + 1) {
      auto next = owned->OpenFolder(rest.substr(start, end - start));
      if (!next) return next.error();
      owned = std::move(*next);
    }
    return owned.get();
  }
  const std::string parent = PathPiece(file.path, PathPart::Folder, separator);
  // A bare file name has no folder part and is refused, not looked up in the current folder.
  if (parent.empty()) return base::Error::Runtime(base::errc::PathNotFound);
  auto folder = files.OpenFolder(parent);
  if (!folder) return folder.error();
  owned = std::move(*folder);
  return owned.get();
}

QuarantineOutcome QuarantineStore::QuarantineFile(std::string_view source, const std::function<void()>& yield) {
  return QuarantineMatch(MatchedFile{std::string(source), {}, {}, nullptr}, yield);
}

// Until Publish succeeds, every failure returns with the original in place and no item made. After
// it the item stays, and later failures are only noted in the outcome. The folder and file handles
// are held to the end, because the final removal needs both.
QuarantineOutcome QuarantineStore::QuarantineMatch(const MatchedFile& file, const std::function<void()>& yield) {
  platform::Files& files = platform_.files();
  auto failed = [](QuarantineStatus status, std::string_view reason) {
    return QuarantineOutcome{status, {}, std::string(reason)};
  };
  const std::string title = FileTitleOf(platform_, file.path);
  // Pending events run before anything is opened, so a change they make to the file is met by the
  // checks below.
  if (yield) yield();

  std::unique_ptr<platform::FolderHandle> ownedFolder;
  auto folder = OpenMatchedFolder(files, file, ownedFolder);
  if (!folder) {
    // A link (or anything but a folder) where the walk found a folder.
    if (folder.error().number == base::errc::PathFileAccessError) {
      return failed(QuarantineStatus::NotTheMatchedFile, kFolderReplacedText);
    }
    return failed(QuarantineStatus::Failed, folder.error().text);
  }
  const std::string name = PathPiece(file.path, PathPart::Last, files.Separator());
  // Opened once: what is read, checked, encoded and removed is this one file.
  std::unique_ptr<platform::FileHandle> ownedFile;
  // A file the caller holds open is not opened again, but its folder was still opened above, since
  // the removal goes through it.
  if (file.opened == nullptr) {
    auto opened = (*folder)->OpenFile(name);
    if (!opened) {
      const int number = opened.error().number;
      if (number == base::errc::PathFileAccessError) return failed(QuarantineStatus::NotTheMatchedFile, kNotAFileText);
      if (number == base::errc::FileNotFound) return failed(QuarantineStatus::Failed, kMissingOrEmptyText);
      return failed(QuarantineStatus::Failed, opened.error().text);
    }
    ownedFile = std::move(*opened);
  }
  platform::FileHandle& handle = file.opened != nullptr ? *file.opened : *ownedFile;
  auto content = platform::ReadAllFrom(handle, kMaxContentLength, base::Error::Custom({}, std::string(kTooLargeText)));
  if (!content) return failed(QuarantineStatus::Failed, content.error().text);
  if (content->empty()) return failed(QuarantineStatus::Failed, kMissingOrEmptyText);
  if (!file.fingerprint.empty() && signatures::FingerprintOfHead(*content) != file.fingerprint) {
    return failed(QuarantineStatus::NotTheMatchedFile, kContentChangedText);
  }
  if (file.digest) {
    // Computed with the kind the match carries, so that the two digests can be compared.
    auto digest = platform::DigestOf(file.digest->kind, *content);
    if (!digest) return failed(QuarantineStatus::Failed, digest.error().text);
    if (*digest != *file.digest) return failed(QuarantineStatus::NotTheMatchedFile, kContentChangedText);
  }
  // By the file opened, not by its name: what a swapped name leads to is left running.
  if (!file.programsEnded) (void)processes::ProcessControl(platform_).EndAllRunning(handle.Identity());

  (void)files.CreateFolder(Folder());
  RemoveStrayFiles();
  const std::string staging = StagingPath();
  // Encoding works in place, so it gets a copy; the bytes read are needed again for the comparison
  // below.
  std::vector<uint8_t> container = *content;
  huffman_.EncodeByte(container, container.size());
  if (auto written = files.WriteAllAtomic(staging, container); !written) {
    (void)files.Delete(staging);
    return failed(QuarantineStatus::Failed, written.error().text);
  }
  // The original is removed only when its container, read back, gives every byte of it.
  auto stored = files.ReadAll(staging);
  bool verified = stored.ok();
  if (verified) {
    std::vector<uint8_t> decoded = std::move(*stored);
    // The vectors compare by length as well as content, so a container that decodes to a shorter
    // or longer file fails too.
    verified = huffman_.DecodeByte(decoded, decoded.size()).ok() && decoded == *content;
  }
  if (!verified) {
    (void)files.Delete(staging);
    return failed(QuarantineStatus::Failed, kNotVerifiedText);
  }
  const std::string lastThree(LastCharacters(name, 3));
  QuarantineOutcome outcome;
  outcome.itemName = Publish(staging, [&](int n) { return ItemName(title, lastThree, n); });
  if (outcome.itemName.empty())
    return failed(QuarantineStatus::Failed, base::RuntimeErrorText(base::errc::PathFileAccessError));
  // Written while the original still exists, and a failure does not stop the removal: Restore
  // needs no record, though RestoreToOrigin refuses an item without one.
  if (auto recorded = WriteOriginRecord(platform_, outcome.itemName,
                                        OriginRecord{file.path, OriginDateText(platform_.system().Now())});
      !recorded) {
    outcome.originFailure = recorded.error();
  }

  // The handle is passed along with the name so that a file put under that name meanwhile is not
  // removed in its place.
  if (auto removed = (*folder)->RemoveFile(name, handle); !removed) {
    outcome.status = QuarantineStatus::CopiedOriginalKept;
    outcome.reason =
        removed.error().number == base::errc::PathFileAccessError ? std::string(kNameTakenText) : removed.error().text;
    return outcome;
  }
  outcome.status = QuarantineStatus::Quarantined;
  return outcome;
}

RestoreOutcome QuarantineStore::Restore(std::string_view item) {
  platform::Files& files = platform_.files();
  RestoreOutcome outcome;
  const std::string plainName = PathPiece(item, PathPart::LastUpToZeq, files.Separator());
  // The name is cut at its first ".zeq", wherever that stands: "b.txt.zeq" gives "b.txt". The bare
  // ".zeq" leaves nothing to restore under and is refused.
  if (!IsPlainName(item) || item.find(".zeq") == std::string_view::npos || plainName.empty()) {
    outcome.status = RestoreStatus::NotAnItem;
    return outcome;
  }
  const std::string container = ItemPath(item);
  RemoveStrayFiles();
  const std::string staging = StagingPath();
  auto decoded = huffman_.DecodeFile(files, container, staging);
  if (!decoded) {
    (void)files.Delete(staging);
    outcome.status = RestoreStatus::Failed;
    outcome.failureText = decoded.error().text;
    return outcome;
  }
  // Decoding has three results: an error, handled above; false for a container that is missing or
  // empty; true once the staging file is written.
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
  // By now the file is restored, so a log that cannot be written is reported but does not stop the
  // item's removal.
  if (auto logged = WriteLog(platform_, std::string(kRestoreLogEntry) + std::string(item)); !logged) {
    outcome.logFailure = logged.error();
  }
  outcome.renamed = outcome.restoredName != plainName;
  outcome.itemKept = !ForceDeleteFile(platform_, container);
  // The record follows the item: one that could not be deleted keeps its origin for a later
  // restore.
  if (!outcome.itemKept) (void)RemoveOriginRecord(platform_, item);
  return outcome;
}

DeleteOutcome QuarantineStore::DeleteItem(std::string_view item) {
  if (!IsPlainName(item)) return DeleteOutcome{DeleteStatus::NotAnItem, {}};
  // The log line comes after the delete, so an item that is still there never gets one.
  if (!ForceDeleteFile(platform_, ItemPath(item))) return DeleteOutcome{DeleteStatus::Kept, {}};
  (void)RemoveOriginRecord(platform_, item);
  DeleteOutcome outcome{DeleteStatus::Deleted, {}};
  if (auto logged = WriteLog(platform_, std::string(kDeleteLogEntry) + std::string(item)); !logged) {
    outcome.logFailure = logged.error();
  }
  return outcome;
}

DeleteAllOutcome QuarantineStore::DeleteAll() {
  platform::Files& files = platform_.files();
  auto items = ReadItems();
  // Returns before anything is touched, the origin records included.
  if (!items) return DeleteAllOutcome{0, items.error()};
  DeleteAllOutcome outcome;
  for (const std::string& item : *items) {
    const std::string path = ItemPath(item);
    (void)files.ForceDelete(path);
    // The folder is asked whether the file is still there, whatever the delete reported, so an
    // item that vanished by other means counts as deleted.
    if (IsExistingFile(platform_, path)) {
      ++outcome.survivors;
    } else {
      outcome.deleted.push_back(item);
    }
  }
  // One pass after the loop covers all items; the records of survivors stay because their items
  // are still there.
  RemoveOrphanOriginRecords(platform_);
  return outcome;
}

}  // namespace quarantine
