// Any bytes as a hash list: every line is read, each is an entry or is refused, and
// an entry's parts are whole.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "signatures/engine/HashListParser.h"
#include "signatures/engine/HashStoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (signatures::ListRefusal(bytes)) return 0;
  signatures::ForEachListLine(bytes, [](uint64_t, std::string_view text) {
    const signatures::HashLine line = signatures::ParseHashLine(text);
    if (!line.IsEntry()) return;
    if (line.size && *line.size > signatures::kMaxListedSize) std::abort();
    if (line.form != signatures::LineForm::BareHash && !signatures::IsThreatNameText(signatures::LineName(line))) {
      std::abort();
    }
    if (line.form != signatures::LineForm::BareHash && line.name.empty()) std::abort();
  });
  return 0;
}
