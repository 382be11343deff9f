// The hash store written out as the lists it was made from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Digests.h"
#include "signatures/engine/HashStore.h"

namespace signatures {

/// hsb: SHA-256 and SHA-1 entries as HASH:SIZE:NAME; hdb: MD5 entries likewise; an
/// entry of any size is HASH:*:NAME:73 (the scanner's level that reads `*`); a `:`
/// in a name, which those forms cannot hold, is written as `_`. sha256sum: SHA-256
/// entries as "HASH  NAME" (sizes are not part of that form), a name holding a
/// backslash escaped as sha256sum escapes it.
enum class ExportFormat { Hsb, Hdb, Sha256Sum };

/// The format called `name` ("hsb", "hdb", "sha256sum"), or none.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

/// True when the format holds entries of `kind`.
bool FormatHolds(ExportFormat format, platform::DigestKind kind);

/// One entry's line, without its line end.
std::string ExportLine(ExportFormat format, const platform::Digest& digest, std::optional<uint64_t> size,
                       std::string_view name);

struct ExportText {
  /// The lines, each ended by LF.
  std::string text;
  uint64_t lines = 0;
  /// Entries of kinds the format does not hold.
  uint64_t leftOut = 0;
};

/// Every entry of the store the format holds, in the store's order.
ExportText ExportHashes(const HashStore& store, ExportFormat format);

}  // namespace signatures
