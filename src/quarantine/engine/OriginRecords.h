// Where each quarantined file came from: one small UTF-8 record per item in the
// Origins subfolder of the quarantine folder, so the containers keep their format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/Error.h"
#include "base/OleDate.h"
#include "platform/Platform.h"

namespace quarantine {

struct OriginRecord {
  /// The file's full path when it was quarantined.
  std::string originalPath;
  /// When it was quarantined, "yyyy-mm-dd hh:mm:ss"; empty when unknown.
  std::string quarantinedAt;
  /// The record's file belongs to this program's account or to the administrators.
  /// The quarantine folder may be one every user can write (an installed program's
  /// shared data), so only such a record may choose where a restore writes.
  bool ownerTrusted = true;
};

/// The folder of the records: the quarantine folder's subfolder "Origins". Its name
/// does not end in ".zeq" and it is a folder, so no list of items shows it.
std::string OriginFolder(platform::Platform& platform);

/// What a record's name adds to its item's.
inline constexpr std::string_view kOriginSuffix = ".origin";

/// The record of `item`: OriginFolder, item + kOriginSuffix.
std::string OriginRecordPath(platform::Platform& platform, std::string_view item);

/// The record's text: "path=" and the path, then "date=" and the date, one per line
/// (LF). '%', CR and LF in a value are written %25, %0D and %0A, so that any path
/// a file system allows fits on its line.
std::string OriginRecordText(const OriginRecord& record);

/// The record a text holds; none when it has no "path=" line with a value.
std::optional<OriginRecord> ParseOriginRecord(std::string_view text);

/// "yyyy-mm-dd hh:mm:ss".
std::string OriginDateText(const base::DateTime& when);

/// Writes (or replaces) the record of `item`, creating the folder when missing.
base::Expected<void> WriteOriginRecord(platform::Platform& platform, std::string_view item, const OriginRecord& record);

/// The record of `item`, read through a handle that follows no link, with its owner
/// judged: none when there is no record; a failure when one is there but cannot be
/// read, is not a regular file, or holds no path.
base::Expected<std::optional<OriginRecord>> ReadOriginRecord(platform::Platform& platform, std::string_view item);

/// Removes the record of `item`; true when none is there afterwards.
bool RemoveOriginRecord(platform::Platform& platform, std::string_view item);

/// Removes every record whose item is gone; records of items still there are kept.
void RemoveOrphanOriginRecords(platform::Platform& platform);

}  // namespace quarantine
