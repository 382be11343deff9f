// The quarantine store: the items of the quarantine folder, putting a file into it,
// and the panel's restore, delete and delete all. Each operation returns a typed
// outcome; the panel and the CLI turn it into their own texts.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Digests.h"
#include "platform/Platform.h"
#include "quarantine/engine/ClsHuffman.h"

namespace quarantine {

enum class QuarantineStatus {
  /// The container is in the folder and the original is gone.
  Quarantined,
  /// The container is in the folder, but the original could not be removed and is
  /// still there (`reason` says why).
  CopiedOriginalKept,
  /// What is at the file's place now is not the file that was matched (its content
  /// changed, or a link or another kind of entry took its place): nothing written,
  /// everything kept.
  NotTheMatchedFile,
  /// Nothing was written and the original is kept.
  Failed,
};

struct QuarantineOutcome {
  QuarantineStatus status = QuarantineStatus::Failed;
  /// The container's name in the quarantine folder, when one was written (Quarantined,
  /// CopiedOriginalKept).
  std::string itemName;
  /// Why, for every status but Quarantined: an error text or one of the texts below.
  std::string reason;

  /// A container was written, but the record of where the file came from could not be.
  std::optional<base::Error> originFailure;

  bool Quarantined() const { return status == QuarantineStatus::Quarantined; }
};

/// Reasons of a QuarantineOutcome.
inline constexpr std::string_view kMissingOrEmptyText = "the file is missing or empty";
inline constexpr std::string_view kNotAFileText = "not a file (a link, folder or device is in its place)";
inline constexpr std::string_view kFolderReplacedText = "a link has taken the place of a folder on its path";
inline constexpr std::string_view kContentChangedText = "its content changed since it was matched";
inline constexpr std::string_view kNotVerifiedText = "the container did not give back the file";
inline constexpr std::string_view kNameTakenText = "another file has taken its name";

/// Log entries of restore and delete; each is followed by the item's file name.
inline constexpr std::string_view kRestoreLogEntry = "从隔离目录中还原  ";
inline constexpr std::string_view kDeleteLogEntry = "从隔离目录中清除   ";

/// The file a scan matched, as the walk or a result row knows it.
struct MatchedFile {
  /// Its full path, as the walk built it.
  std::string path;
  /// The fingerprint that matched; the content taken must still have it. Empty: not
  /// checked.
  std::string fingerprint;
  /// The folder the walk began in: the folders from there down to the file are
  /// opened by handle, links not followed. Empty (or not a folder above `path`): the
  /// file's own folder is opened by its path.
  std::string root;
  /// The folder the walk holds open, while it holds it (during the walk's report of
  /// the detection): the file is opened in it by name. Never owned here.
  platform::FolderHandle* folder = nullptr;
  /// The digest that matched, for a match by a hash entry: the content taken must
  /// still have it. None: not checked.
  std::optional<platform::Digest> digest;
  /// The programs running the file were ended already (the threat response did): they
  /// are not looked for again.
  bool programsEnded = false;
  /// The file itself, when the caller holds it open (the guard's request): it is read
  /// through this handle, never reopened by name, and its name is removed only while
  /// the name still leads to it. Never owned here.
  platform::FileHandle* opened = nullptr;
};

/// The folder holding a matched file, opened as MatchedFile says: the walk's own
/// folder; else each folder from the walk's root down to the file by handle, a link in
/// the place of one refused (75); else the file's own folder by its path. `owned`
/// keeps a folder opened here open. Fails like FolderHandle::OpenFolder.
base::Expected<platform::FolderHandle*> OpenMatchedFolder(platform::Files& files, const MatchedFile& file,
                                                          std::unique_ptr<platform::FolderHandle>& owned);

enum class RestoreStatus {
  /// The file is back in the quarantine folder.
  Restored,
  /// The name is not a quarantine item's (a folder part, or no ".zeq"); kept.
  NotAnItem,
  /// The item is missing or empty; nothing written.
  ContainerMissing,
  /// Decoding or writing the file failed (failureText says why); nothing written.
  Failed,
};

struct RestoreOutcome {
  RestoreStatus status = RestoreStatus::Failed;
  std::string restoredName;  ///< the restored file's name in the quarantine folder
  /// Restored under a free name because the item's own name was taken.
  bool renamed = false;
  /// Restored, but the item itself could not be deleted.
  bool itemKept = false;
  std::string failureText;  ///< why, when Failed
  /// Restored, but its log line could not be written.
  std::optional<base::Error> logFailure;

  bool Restored() const { return status == RestoreStatus::Restored; }
};

enum class DeleteStatus {
  Deleted,
  /// The name has a folder part: refused, nothing logged.
  NotAnItem,
  /// The item is still there after the delete.
  Kept,
};

struct DeleteOutcome {
  DeleteStatus status = DeleteStatus::Kept;
  /// Deleted, but its log line could not be written.
  std::optional<base::Error> logFailure;
};

struct DeleteAllOutcome {
  /// Items still there afterwards.
  size_t survivors = 0;
  /// The quarantine folder exists but could not be listed: nothing was deleted.
  std::optional<base::Error> listFailure;
  /// The items that are gone, in the order they were deleted.
  std::vector<std::string> deleted;
};

class QuarantineStore {
 public:
  explicit QuarantineStore(platform::Platform& platform);

  /// The quarantine folder; created (with the Log folder) by the operations that write.
  std::string Folder() const;

  /// The items as the panel's file list shows them: the folder's files whose names end
  /// in ".zeq" (in any letter case), sorted by name ignoring letter case. A folder that
  /// is missing or cannot be listed gives none.
  std::vector<std::string> ListItems();
  /// The items as ListItems gives them, but a folder that exists and cannot be listed
  /// (no rights, a file in its place) is a failure; a missing folder holds none.
  base::Expected<std::vector<std::string>> ReadItems();

  /// True when `item` is a plain name (no folder part) listed by ListItems.
  bool IsListedItem(std::string_view item);

  /// Puts a matched file into quarantine: lets `yield` run pending events, opens the
  /// file once (in its folder, without following a link: a link, folder or device in its
  /// place is NotTheMatchedFile) and reads it through that handle; checks that the content
  /// still has the fingerprint that matched; ends the programs whose executable is that
  /// file (processes::ProcessControl; never one of another file with the same name);
  /// writes the container under a free item name (never
  /// over an existing item), decodes it back and compares it with what was read; and only
  /// then removes the file through its folder, provided its name still leads to the file
  /// that was read. A file that cannot be removed gives CopiedOriginalKept. Once the item
  /// is there, its origin record (the path, now) is written beside it. Any failure before
  /// the container is published (a missing or empty file, one longer than
  /// kMaxContentLength, a read or write failure, a container that does not decode to
  /// the same bytes) keeps the file, writes no item and gives Failed. Writes no log line.
  QuarantineOutcome QuarantineMatch(const MatchedFile& file, const std::function<void()>& yield = {});

  /// QuarantineMatch for a file known by its path alone: its folder is opened by path
  /// and its content is not compared with any fingerprint.
  QuarantineOutcome QuarantineFile(std::string_view source, const std::function<void()>& yield = {});

  /// Restores an item (after the panel's confirmation) into the quarantine folder
  /// under its name less ".zeq", or under the first free name of RestoredName when
  /// that is taken (`renamed`); then logs the restore and deletes the item with its
  /// origin record. An item
  /// name without ".zeq" in this letter case is refused and kept. A missing or empty
  /// item gives ContainerMissing, a container that fails to decode Failed; in both
  /// cases nothing is written, logged or deleted.
  RestoreOutcome Restore(std::string_view item);

  /// Deletes the item (ending programs running it first) and its origin record, then
  /// logs the delete;
  /// an item that survives is not logged. A name with a folder part is refused
  /// (NotAnItem), unlogged.
  DeleteOutcome DeleteItem(std::string_view item);

  /// Deletes every listed item, read-only ones too, and the origin records of the items
  /// gone (and of none at all); nothing is logged. Gives how many
  /// survived, or the failure to list the folder.
  DeleteAllOutcome DeleteAll();

 private:
  std::string ItemPath(std::string_view item) const;
  /// A fresh name for a file being written in the quarantine folder, hidden from lists.
  std::string StagingPath() const;
  // Removes the temporary files that programs which are no longer running left in the
  // quarantine folder (a run ended while it wrote).
  void RemoveStrayFiles();
  /// Moves `staging` to the first name of `nameFor(1, 2, …)` that is free; the name
  /// taken, or an empty text on failure (the staging file is then removed).
  std::string Publish(const std::string& staging, const std::function<std::string(int)>& nameFor);

  platform::Platform& platform_;
  ClsHuffman huffman_;
};

}  // namespace quarantine
