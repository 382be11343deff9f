// The threats the guard refuses: the fingerprints of a loaded signature database and the
// entries of a loaded hash store, in a form that several threads read at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "signatures/engine/HashStore.h"
#include "signatures/engine/ModSignature.h"

namespace protection {

/// The fingerprint of a file with no sampled byte (empty, shorter than the first
/// sample position, or with zeros at every sample): 17FFF7AB.
const std::string& NoSampleFingerprint();

/// A loaded store's records, less those whose fingerprint is NoSampleFingerprint: such a
/// record would name every short file of the machine (configuration files, scripts,
/// libraries' small companions), and refusing all of them would stop the system.
class ListedThreats {
 public:
  /// Reads `store`, which is never changed afterwards (a new database is a new object).
  /// `hashes`, when given, is a store that loaded whole (a damaged one is never given):
  /// its entries list files too.
  explicit ListedThreats(std::shared_ptr<const signatures::ModSignature> store,
                         std::shared_ptr<const signatures::HashStore> hashes = nullptr);

  /// The threat name of the first record whose fingerprint is `fingerprint`; none when
  /// no record the guard uses has it.
  std::optional<std::string> Find(std::string_view fingerprint) const;
  /// The hash store, when it has entries; null otherwise.
  const signatures::HashStore* Hashes() const { return hashes_ && !hashes_->Empty() ? hashes_.get() : nullptr; }
  /// True when a file of `size` bytes must be read whole to know whether a hash entry
  /// lists it.
  bool HashCandidate(uint64_t size) const { return Hashes() != nullptr && hashes_->KindsForSize(size) != 0; }
  /// True when no record and no hash entry can match a file.
  bool Empty() const { return usable_ == 0 && Hashes() == nullptr; }
  /// True when no fingerprint record can match a file.
  bool NoFingerprints() const { return usable_ == 0; }
  /// Records left out for their fingerprint (see the class).
  size_t LeftOut() const { return leftOut_; }

 private:
  std::shared_ptr<const signatures::ModSignature> store_;
  std::shared_ptr<const signatures::HashStore> hashes_;
  size_t usable_ = 0;
  size_t leftOut_ = 0;
};

}  // namespace protection
