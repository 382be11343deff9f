// CRC-32 (ISO-HDLC / IEEE 802.3 / zlib) of a text, as upper-case hexadecimal text.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace signatures {

class clsCRC {
 public:
  clsCRC();

  /// The CRC-32 of the text's code page 936 bytes, in upper-case hexadecimal with no
  /// leading zeros ("6B9DF6F"); the empty text gives the empty text. A character
  /// that the code page cannot hold counts as '?', as the system's conversion makes it.
  std::string StringChecksum(std::string_view text) const;

  /// The CRC-32 of raw bytes, as a number.
  uint32_t Checksum(std::span<const uint8_t> bytes) const;

  /// The hexadecimal form used by StringChecksum for a checksum value.
  static std::string ToHex(uint32_t value);

  const std::array<uint32_t, 256>& Crc32Table() const { return table_; }

 private:
  std::array<uint32_t, 256> table_;
};

/// The one instance the fingerprint uses, created on first use.
const clsCRC& SharedCrc();

}  // namespace signatures
