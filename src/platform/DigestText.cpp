// The names and hexadecimal forms of digests, the same on every platform.
#include "platform/Digests.h"

namespace platform {
std::string_view DigestName(DigestKind kind) {
  switch (kind) {
    case DigestKind::Md5: return "MD5";
    case DigestKind::Sha1: return "SHA-1";
    // Breaks out to the return below, which also serves a value outside the enumeration.
    case DigestKind::Sha256: break;
  }
  return "SHA-256";
}

std::optional<DigestKind> DigestKindOfHexLength(size_t hexDigits) {
  for (DigestKind kind : kDigestKinds) {
    // Two digits per byte, so 40 digits match the 20 bytes of Sha1; the lengths all differ, so at
    // most one kind fits.
    if (DigestLength(kind) * 2 == hexDigits) return kind;
  }
  return std::nullopt;
}

std::string ToHex(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(DigestLength(digest.kind) * 2);
  for (uint8_t byte : digest.View()) {
    // High half first: 0xA3 is written as "a3".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::optional<Digest> DigestFromHex(std::string_view hex) {
  // Only 32, 40 or 64 digits pass, so the length is even, hex[i + 1] below stays in range and i /
  // 2 stays under 32.
  const auto kind = DigestKindOfHexLength(hex.size());
  if (!kind) return std::nullopt;
  Digest digest;
  digest.kind = *kind;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigitValue(hex[i]);
    const int low = HexDigitValue(hex[i + 1]);
    // Tested before the halves are joined, since the cast would turn a -1 into an ordinary byte.
    if (high < 0 || low < 0) return std::nullopt;
    digest.bytes[i / 2] = static_cast<uint8_t>(high << 4 | low);
  }
  return digest;
}

base::Expected<Digest> DigestOf(DigestKind kind, std::span<const uint8_t> bytes) {
  auto digester = CreateDigester(kind);
  if (!digester) return digester.error();
  (*digester)->Update(bytes);
  // Update returns nothing, so a failure while adding bytes surfaces only here.
  return (*digester)->Finish();
}

}  // namespace platform
