// Restoring a quarantine item to the place it came from, as its origin record names
// it: missing folders are made, nothing is ever written over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Error.h"
#include "platform/Platform.h"

namespace quarantine {

enum class OriginRestoreStatus {
  /// The file is at restoredPath; the item and its record are gone (unless itemKept).
  Restored,
  /// The name is not a quarantine item's (a folder part, or no ".zeq"); kept.
  NotAnItem,
  /// The item has no origin record: refused, nothing written.
  NoRecord,
  /// The record belongs to another account, which may have written any place into it
  /// (failureText holds that place): refused, nothing written; a restore to a folder
  /// the user chooses still works.
  RecordNotTrusted,
  /// The item is missing or empty; nothing written.
  ContainerMissing,
  /// The recorded place cannot be used (reason in failureText): not a full path, or a
  /// link, file or device stands where one of its folders should be. Nothing written.
  DestinationRefused,
  /// Reading the record or the item, making a folder or writing the file failed
  /// (failureText says why); nothing written, the item kept.
  Failed,
  /// The file was written into the recorded folder, but that folder was moved away
  /// from the recorded place (or replaced there) while it was restored: restoredPath
  /// says where the file is now (empty when the system cannot tell); the item and its
  /// record are kept and nothing is logged.
  FolderMoved,
};

struct OriginRestoreOutcome {
  OriginRestoreStatus status = OriginRestoreStatus::Failed;
  /// The restored file's full path: the recorded one, or a free " (n)" name beside it
  /// (for FolderMoved, where the file is now).
  std::string restoredPath;
  /// Restored under a free name because the recorded one was taken.
  bool renamed = false;
  /// Restored, but the item could not be deleted (its record is kept with it).
  bool itemKept = false;
  /// Restored and the item deleted, but its record could not be removed.
  bool recordKept = false;
  std::string failureText;
  /// Restored, but its log line could not be written.
  std::optional<base::Error> logFailure;

  bool Restored() const { return status == OriginRestoreStatus::Restored; }
};

/// Restores `item` to the path its origin record names. The folders of that path are
/// walked by handle from its root, each opened inside the one before without following
/// a link (a link in the place of one is refused, whenever it was swapped in, so that
/// the file never lands where a link leads); a missing folder is made and opened in
/// the same step. The content is decoded into a fresh hidden file made in the last
/// folder held and renamed there to the recorded name, or to the first free name of
/// RestoredName when that is taken by anything (a file, folder, link or device): no
/// entry is ever written through or replaced. The folder is then walked to again: only
/// when it still is the one written into is the restore logged as the panel logs it,
/// the item deleted and its record removed; otherwise FolderMoved says where the file went.
OriginRestoreOutcome RestoreToOrigin(platform::Platform& platform, std::string_view item);

}  // namespace quarantine
