// The guard's view of the signature database.
#include "protection/engine/ListedThreats.h"

#include "signatures/engine/Fingerprint.h"

namespace protection {

const std::string& NoSampleFingerprint() {
  // Built once, on the first call, from a head of no bytes; initialization of a local static is
  // thread-safe, so concurrent callers share one string.
  static const std::string fingerprint = signatures::FingerprintOfHead({});
  return fingerprint;
}

ListedThreats::ListedThreats(std::shared_ptr<const signatures::ModSignature> store,
                             std::shared_ptr<const signatures::HashStore> hashes)
    : store_(std::move(store)), hashes_(std::move(hashes)) {
  // With no store, usable_ stays 0, which keeps Find from dereferencing the null pointer.
  if (!store_) return;
  leftOut_ = store_->FindByFingerprint(NoSampleFingerprint()).size();
  // With 100 records, 3 of them left out, usable_ is 97.
  usable_ = store_->RecordCount() - leftOut_;
}

std::optional<std::string> ListedThreats::Find(std::string_view fingerprint) const {
  if (usable_ == 0 || fingerprint == NoSampleFingerprint()) return std::nullopt;
  const std::vector<uint32_t> matches = store_->FindByFingerprint(fingerprint);
  if (matches.empty()) return std::nullopt;
  return store_->ThreatNameOf(matches.front());
}

}  // namespace protection
