// Message digests of file contents (MD5, SHA-1, SHA-256), as the hash lists that
// threat feeds publish name files. The digests come from the system's own
// cryptographic library (CNG on Windows, OpenSSL's libcrypto on Linux), never from
// code of ours.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/Error.h"

namespace platform {

enum class DigestKind : uint8_t { Md5 = 0, Sha1 = 1, Sha256 = 2 };

inline constexpr std::array<DigestKind, 3> kDigestKinds = {DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256};

/// Bytes of a digest of that kind: 16, 20 or 32.
constexpr size_t DigestLength(DigestKind kind) {
  switch (kind) {
    case DigestKind::Md5: return 16;
    case DigestKind::Sha1: return 20;
    case DigestKind::Sha256: break;
  }
  return 32;
}

/// "MD5", "SHA-1", "SHA-256".
std::string_view DigestName(DigestKind kind);

/// The kind whose digest is written with `hexDigits` hexadecimal digits (32, 40, 64).
std::optional<DigestKind> DigestKindOfHexLength(size_t hexDigits);

/// One digest: its kind and its bytes (the first DigestLength(kind) of `bytes`; the
/// rest stay 0, so that equal digests compare equal as a whole).
struct Digest {
  DigestKind kind = DigestKind::Sha256;
  std::array<uint8_t, 32> bytes{};

  std::span<const uint8_t> View() const { return {bytes.data(), DigestLength(kind)}; }
  friend bool operator==(const Digest&, const Digest&) = default;
};

/// The value of one hexadecimal digit (either letter case), or -1 for any other character.
inline int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

/// The digest in lower-case hexadecimal, as sha256sum writes it.
std::string ToHex(const Digest& digest);

/// The digest written in `hex` (either letter case); the kind follows from the
/// length. None for any other text.
std::optional<Digest> DigestFromHex(std::string_view hex);

/// Computes one digest over bytes given in pieces.
class Digester {
 public:
  virtual ~Digester() = default;
  /// Adds the next bytes.
  virtual void Update(std::span<const uint8_t> bytes) = 0;
  /// The digest of every byte given since the start or the last Finish, after which the
  /// digester starts afresh. Fails when the library reported a failure on the way.
  virtual base::Expected<Digest> Finish() = 0;
};

/// A digester of `kind` from the system's library. Fails (75) when the library offers
/// none (a system with that algorithm turned off).
base::Expected<std::unique_ptr<Digester>> CreateDigester(DigestKind kind);

/// The digest of `bytes` in one call.
base::Expected<Digest> DigestOf(DigestKind kind, std::span<const uint8_t> bytes);

}  // namespace platform
