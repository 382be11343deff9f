// File fingerprints. One read of the first 23,000 bytes replaces 24 one-byte reads:
// a sample beyond the end of what was read is 0 either way, and a file that cannot
// be read gives all zeros either way.
#include "signatures/engine/Fingerprint.h"

#include "signatures/engine/ClsCrc.h"

namespace signatures {

std::string FingerprintOfHead(std::span<const uint8_t> head) {
  // At most 24 × 3 digits.
  char sample[72];
  size_t length = 0;
  for (uint32_t position : kSamplePositions) {
    const unsigned value = position <= head.size() ? head[position - 1] : 0u;
    if (value >= 100) sample[length++] = static_cast<char>('0' + value / 100);
    if (value >= 10) sample[length++] = static_cast<char>('0' + value / 10 % 10);
    sample[length++] = static_cast<char>('0' + value % 10);
  }
  // The digits are ASCII, which is their code page 936 form too.
  return clsCRC::ToHex(SharedCrc().Checksum({reinterpret_cast<const uint8_t*>(sample), length}));
}

std::string GetFileFingerprint(platform::Files& files, std::string_view path) {
  return ReadFileFingerprint(files, path).value_or(FingerprintOfHead({}));
}

std::optional<std::string> ReadFileFingerprint(platform::Files& files, std::string_view path) {
  if (path.empty()) return std::nullopt;
  std::array<uint8_t, kFingerprintSpan> head;
  auto read = files.ReadAt(path, 0, head);
  if (!read) return std::nullopt;
  return FingerprintOfHead(std::span<const uint8_t>(head.data(), *read));
}

}  // namespace signatures
