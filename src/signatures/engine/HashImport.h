// Changing the hash store: importing hash lists, removing a hash. Each change is one
// read-modify-write of `Hashes.kxh` under its lock, written as the signature database
// is (a temporary file beside it, flushed, renamed over it).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "platform/Digests.h"
#include "platform/Files.h"
#include "signatures/engine/HashListParser.h"
#include "signatures/engine/HashStore.h"

namespace signatures {

/// One list to import.
struct HashList {
  /// Where it came from (a path as the user gave it): the threat name of its bare
  /// hashes is this name's last part.
  std::string title;
  std::span<const uint8_t> bytes;
};

struct RejectedLine {
  size_t list = 0;  ///< index into the lists given
  uint64_t line = 0;
  LineProblem problem = LineProblem::NotHex;
};

/// What an import did.
struct ImportReport {
  /// Entries new to the store.
  uint64_t added = 0;
  /// Entries the store held already (the same digest and size).
  uint64_t alreadyPresent = 0;
  /// Lines that repeat an entry given earlier in the same import.
  uint64_t duplicates = 0;
  /// Of the entries added, those of any size.
  uint64_t addedAnySize = 0;
  /// Lines refused, in list and line order.
  std::vector<RejectedLine> rejected;
  /// The store afterwards: its entries, and whether any entry names any size (every
  /// file is then read by the scan).
  uint64_t entries = 0;
  bool anySize = false;
  /// The store file was rewritten (false when nothing was new).
  bool written = false;
};

/// The threat name of a bare hash from the list `title`: its last path part.
std::string BareHashName(std::string_view title);

/// Reads the lists, then, holding the store's lock, adds every entry that is new to
/// the store at `path` (a missing store is started). The threat name of each entry is
/// `namePrefix` followed by the name its line gives (for a bare hash, BareHashName).
/// Rejected lines are reported and skipped; the others are still added. The store is
/// rewritten only when something was added. Fails, with the store unchanged, when the
/// store cannot be read (missing is fine; a link, device, pipe, or a damaged or cut
/// store is refused), locked, or written.
base::Expected<ImportReport> ImportHashLists(platform::Files& files, std::string_view path,
                                             std::span<const HashList> lists, std::string_view namePrefix);

/// Removes every entry whose digest is `digest` (of any size) from the store at
/// `path`, under its lock. Gives how many were removed; the store is rewritten only
/// when that is more than 0. Fails like ImportHashLists.
base::Expected<uint64_t> RemoveHash(platform::Files& files, std::string_view path, const platform::Digest& digest);

/// The lock and read-modify-write that both use: loads the store at `path` under the
/// lock beside it ("<path>.lock"), asks `change` for the entries to write (none:
/// nothing to write; the entries stay the caller's, and must not point into
/// `current`, which is let go first), and replaces the file atomically.
base::Expected<void> ChangeHashStore(
    platform::Files& files, std::string_view path,
    const std::function<std::optional<std::vector<HashEntryView>>(const HashStore& current)>& change);

}  // namespace signatures
