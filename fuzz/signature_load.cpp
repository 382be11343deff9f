// Any bytes as a signature database file: loading must stay within the bytes, and
// every record it yields must survive the stored form.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "signatures/engine/ModSignature.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto parsed = signatures::ParseSignatureDatabase(std::span<const uint8_t>(data, size));
  if (parsed.database.records.size() != parsed.storedRecords.size()) std::abort();
  // Each record takes at least 10 bytes of the file, except a last one cut short.
  if (size >= 12 && parsed.database.records.size() > (size - 12) / 10 + 1) std::abort();
  for (const auto& stored : parsed.storedRecords) {
    if (stored.size() < 10) std::abort();
  }
  return 0;
}
