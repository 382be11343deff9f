// Any bytes as a hash store file: a store that loads answers every lookup from within
// its bytes, and gives back as many entries as it counts.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "signatures/engine/HashStore.h"
#include "signatures/engine/HashStoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  signatures::HashStore store;
  if (!store.Adopt(signatures::ViewOfBytes(std::vector<uint8_t>(data, data + size))).ok()) {
    if (!store.Empty()) std::abort();
    return 0;
  }
  const std::vector<signatures::HashEntry> entries = store.Entries();
  if (entries.size() != store.EntryCount()) std::abort();
  for (const signatures::HashEntry& entry : entries) {
    (void)store.KindsForSize(entry.size.value_or(0));
    (void)store.Find(entry.digest, entry.size.value_or(0));
  }
  return 0;
}
