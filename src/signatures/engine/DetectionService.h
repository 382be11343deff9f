// The one question the real-time checks ask: is this open file listed, and by what?
// Answered from the signature database (the file's fingerprint) and the hash store
// (its size and digests), through the handle the caller holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "platform/Digests.h"
#include "platform/Files.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/ModSignature.h"

namespace signatures {

/// One reason a file is listed.
struct Listing {
  std::string threatName;
  /// The record's index and the fingerprint that matched, when a fingerprint did.
  std::optional<uint32_t> recordIndex;
  std::string fingerprint;
  /// The digest that matched, when a hash entry did.
  std::optional<platform::Digest> digest;
};

/// Everything that lists one file.
struct FileListings {
  /// The signature records whose fingerprint is the file's, in record order, then the
  /// hash entries that list it. Empty: not listed.
  std::vector<Listing> listings;
  /// The file's fingerprint; empty when its first bytes could not be read.
  std::string fingerprint;
  /// Why the file could not be checked whole (not read, or it changed while read by
  /// hash): a file not listed for that reason is not known to be clean.
  std::optional<base::Error> failure;

  bool Listed() const { return !listings.empty(); }
};

class DetectionService {
 public:
  /// Both stores are read only, and must outlive the service.
  DetectionService(const ModSignature& signatures, const HashStore& hashes);

  /// Checks an open regular file: its fingerprint, from its first bytes (a file whose
  /// first bytes cannot be read matches no record: it would share the fingerprint of
  /// every short file), and its digests when its size is one the hash store lists.
  /// The file is read through `file` alone, so what is judged is what the caller
  /// holds open, whatever happens to its name.
  FileListings Check(platform::FileHandle& file) const;

  /// Check for the regular file at `path`, opened once without following a link at
  /// its name (platform::OpenFileAt); a file that cannot be opened is not listed, and
  /// `failure` says why.
  FileListings CheckAt(platform::Files& files, std::string_view path) const;

 private:
  const ModSignature& signatures_;
  const HashStore& hashes_;
};

}  // namespace signatures
