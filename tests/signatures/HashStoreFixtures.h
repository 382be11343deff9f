// Entries and stores for the hash store's tests, made in memory.
#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Digests.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/HashStoreFile.h"

namespace signatures::testing {

/// A digest of `kind` whose bytes come from `random`.
inline platform::Digest RandomDigest(platform::DigestKind kind, std::mt19937_64& random) {
  platform::Digest digest;
  digest.kind = kind;
  for (size_t i = 0; i < platform::DigestLength(kind); ++i) digest.bytes[i] = static_cast<uint8_t>(random());
  return digest;
}

/// The store file of `entries`, encoded; the test fails on an encoding failure.
inline std::vector<uint8_t> StoreBytes(std::vector<HashEntry> entries) {
  auto bytes = EncodeHashStore(entries);
  return bytes ? std::vector<uint8_t>(bytes->bytes().begin(), bytes->bytes().end()) : std::vector<uint8_t>();
}

/// A store holding `entries`.
inline std::unique_ptr<HashStore> StoreOf(std::vector<HashEntry> entries) {
  auto store = std::make_unique<HashStore>();
  (void)store->Adopt(ViewOfBytes(StoreBytes(std::move(entries))));
  return store;
}

}  // namespace signatures::testing
