// Writing the hash store's entries in the list forms it imports.
#include "signatures/engine/HashExport.h"

#include <algorithm>

namespace signatures {

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
  if (name == "hsb") return ExportFormat::Hsb;
  if (name == "hdb") return ExportFormat::Hdb;
  if (name == "sha256sum") return ExportFormat::Sha256Sum;
  return std::nullopt;
}

// Sha256Sum leaves the switch through its break and gets its answer from the final return, which
// accepts SHA-256 alone.
bool FormatHolds(ExportFormat format, platform::DigestKind kind) {
  switch (format) {
    case ExportFormat::Hsb: return kind != platform::DigestKind::Md5;
    case ExportFormat::Hdb: return kind == platform::DigestKind::Md5;
    case ExportFormat::Sha256Sum: break;
  }
  return kind == platform::DigestKind::Sha256;
}

// The digest's kind is not checked against the format here; ExportHashes asks FormatHolds first.
std::string ExportLine(ExportFormat format, const platform::Digest& digest, std::optional<uint64_t> size,
                       std::string_view name) {
  std::string line;
  if (format == ExportFormat::Sha256Sum) {
    // The leading backslash tells a reader, ReadChecksum among them, that the name is escaped: a\b
    // is written as \HASH  a\\b.
    const bool escaped = name.find('\\') != std::string_view::npos;
    if (escaped) line += '\\';
    line += platform::ToHex(digest);
    line += "  ";
    for (char ch : name) {
      if (ch == '\\') line += '\\';
      line += ch;
    }
    return line;
  }
  line = platform::ToHex(digest);
  line += ':';
  line += size ? std::to_string(*size) : std::string("*");
  line += ':';
  std::string cleaned(name);
  // ReadHashSizeName splits at each colon, so a name a:b left as it is would be read back as the
  // name a with b as a bad level.
  std::replace(cleaned.begin(), cleaned.end(), ':', '_');
  line += cleaned;
  if (!size) line += ":73";
  return line;
}

ExportText ExportHashes(const HashStore& store, ExportFormat format) {
  ExportText out;
  store.ForEach([&](const platform::Digest& digest, std::optional<uint64_t> size, std::string_view name) {
    // Skipped entries are still counted, so lines and leftOut together add up to the entries
    // visited.
    if (!FormatHolds(format, digest.kind)) {
      ++out.leftOut;
      return;
    }
    out.text += ExportLine(format, digest, size, name);
    out.text += '\n';
    ++out.lines;
  });
  return out;
}

}  // namespace signatures
