// Digests of a file read whole through one open handle, and the hash store's answer
// for an open file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/Error.h"
#include "platform/Digests.h"
#include "platform/Files.h"
#include "signatures/engine/HashStore.h"

namespace signatures {

/// A file read whole, with its digests.
struct HashedFile {
  /// One digest for each kind asked for, in the order of platform::kDigestKinds.
  std::vector<platform::Digest> digests;
  uint64_t size = 0;
  /// How much of the caller's `head` holds the file's first bytes.
  size_t headBytes = 0;
};

/// The failure of a file whose size changed while it was read: the digests would be
/// those of no file that ever was.
base::Error ChangedWhileReadError();

/// Reads `file` from its first byte to its last through the handle, once, feeding a
/// digester of each kind in `kinds`, and copies its first head.size() bytes into
/// `head` on the way. `size` is the file's size as the caller took it from the handle
/// (and chose the kinds by); the size is taken again after the read, and unless both
/// equal the bytes read, the file changed meanwhile and the result is
/// ChangedWhileReadError, never digests of part of it. Fails with the read's error or
/// the digest library's.
base::Expected<HashedFile> HashFile(platform::FileHandle& file, uint64_t size, DigestKinds kinds,
                                    std::span<uint8_t> head = {});

/// What the hash store says of one open file.
struct HashCheck {
  /// The entries that list it.
  std::vector<HashMatch> matches;
  /// The file was read: its size is one some entry has (or an entry has any size).
  bool read = false;
  /// When read: how much of the caller's `head` holds the file's first bytes.
  size_t headBytes = 0;
  /// A candidate that could not be read whole (the read's error, or
  /// ChangedWhileReadError): it is not known to be listed or not.
  std::optional<base::Error> failure;
};

/// Checks an open regular file against the store: its size, taken from the handle,
/// decides whether it is read at all and which digests are made (only the kinds that
/// entries of that size, or of any size, have); the digests are then looked up.
HashCheck CheckByHash(const HashStore& store, platform::FileHandle& file, std::span<uint8_t> head = {});

}  // namespace signatures
