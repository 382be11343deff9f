// Table-driven reflected CRC-32.
#include "signatures/engine/ClsCrc.h"

#include "base/Text.h"

namespace signatures {

clsCRC::clsCRC() {
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t value = n;
    // Eight shifts fold one byte value into its entry: 128 shifts down to 1 after seven, and the
    // eighth leaves 0xEDB88320.
    for (int k = 0; k < 8; ++k) value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
    table_[n] = value;
  }
}

uint32_t clsCRC::Checksum(std::span<const uint8_t> bytes) const {
  // Starting from all ones makes leading zero bytes count; no bytes at all give 0.
  uint32_t value = 0xFFFFFFFFu;
  for (uint8_t b : bytes) value = (value >> 8) ^ table_[(value ^ b) & 0xFF];
  return ~value;
}

std::string clsCRC::ToHex(uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (value == 0) return "0";
  char buffer[8];
  int used = 0;
  while (value != 0) {
    // Digits fill the buffer from its end: 0x1A puts A at 7 and 1 at 6.
    buffer[7 - used++] = kDigits[value & 0xF];
    value >>= 4;
  }
  return std::string(buffer + 8 - used, buffer + 8);
}

std::string clsCRC::StringChecksum(std::string_view text) const {
  // Without this return, empty text would give "0".
  if (text.empty()) return {};
  const std::string bytes = base::text::Utf8ToCp936Replacing(text);
  return ToHex(Checksum({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
}

const clsCRC& SharedCrc() {
  static const clsCRC instance;
  return instance;
}

}  // namespace signatures
