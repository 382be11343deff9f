// The threats the guard refuses: the fingerprints of a loaded signature database, in a
// form that several threads read at once.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
  explicit ListedThreats(std::shared_ptr<const signatures::ModSignature> store);

  /// The threat name of the first record whose fingerprint is `fingerprint`; none when
  /// no record the guard uses has it.
  std::optional<std::string> Find(std::string_view fingerprint) const;
  /// True when no record can match a file.
  bool Empty() const { return usable_ == 0; }
  /// Records left out for their fingerprint (see the class).
  size_t LeftOut() const { return leftOut_; }

 private:
  std::shared_ptr<const signatures::ModSignature> store_;
  size_t usable_ = 0;
  size_t leftOut_ = 0;
};

}  // namespace protection
