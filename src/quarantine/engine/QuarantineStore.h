// The quarantine store: the items of the quarantine folder, putting a file into it,
// and the panel's restore, delete and delete all. Each operation returns a typed
// outcome; the panel and the CLI turn it into their own texts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "quarantine/engine/ClsHuffman.h"

namespace quarantine {

enum class QuarantineStatus {
  /// The container is in the folder and the original is gone.
  Quarantined,
  /// Nothing was written and the original is kept.
  Failed,
};

struct QuarantineOutcome {
  QuarantineStatus status = QuarantineStatus::Failed;
  std::string itemName;  ///< the container's name in the quarantine folder, when quarantined

  bool Quarantined() const { return status == QuarantineStatus::Quarantined; }
};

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

  bool Restored() const { return status == RestoreStatus::Restored; }
};

enum class DeleteStatus {
  Deleted,
  /// The name has a folder part: refused, nothing logged.
  NotAnItem,
  /// The item is still there after the delete.
  Kept,
};

struct DeleteAllOutcome {
  /// Items still there afterwards.
  size_t survivors = 0;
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

  /// True when `item` is a plain name (no folder part) listed by ListItems.
  bool IsListedItem(std::string_view item);

  /// Puts the file at `source` into quarantine: clears its attributes, lets `yield`
  /// run pending events, ends the programs with its title, writes the container under
  /// a free item name (never over an existing item), decodes the container back and
  /// compares it with the file, and only then empties and deletes the file. Any
  /// failure before that (a missing or empty file, a read or write failure, a
  /// container that does not decode to the same bytes) keeps the file, writes no item
  /// and gives Failed. Writes no log line.
  QuarantineOutcome QuarantineFile(std::string_view source, const std::function<void()>& yield = {});

  /// Restores an item (after the panel's confirmation) into the quarantine folder
  /// under its name less ".zeq", or under the first free name of RestoredName when
  /// that is taken (`renamed`); then logs the restore and deletes the item. An item
  /// name without ".zeq" in this letter case is refused and kept. A missing or empty
  /// item gives ContainerMissing, a container that fails to decode Failed; in both
  /// cases nothing is written, logged or deleted.
  RestoreOutcome Restore(std::string_view item);

  /// Logs the delete, then deletes the item (ending programs with its title first).
  /// A name with a folder part is refused (NotAnItem), unlogged.
  DeleteStatus DeleteItem(std::string_view item);

  /// Deletes every listed item, read-only ones too; nothing is logged. Gives how many
  /// survived.
  DeleteAllOutcome DeleteAll();

 private:
  std::string ItemPath(std::string_view item) const;
  /// A fresh name for a file being written in the quarantine folder, hidden from lists.
  std::string StagingPath() const;
  /// Moves `staging` to the first name of `nameFor(1, 2, …)` that is free; the name
  /// taken, or an empty text on failure (the staging file is then removed).
  std::string Publish(const std::string& staging, const std::function<std::string(int)>& nameFor);

  platform::Platform& platform_;
  ClsHuffman huffman_;
};

}  // namespace quarantine
