// Reads from a buffer.
#include "firewall/jet/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace jet {

// Copies what lies past the offset out of memory; the early return keeps the subtraction from
// wrapping. Asking 8 bytes at offset 6 of 10 gives 4.
base::Expected<size_t> MemorySource::ReadAt(uint64_t offset, std::span<uint8_t> buffer) {
  if (offset >= bytes_.size()) return size_t{0};
  const size_t count = std::min<uint64_t>(buffer.size(), bytes_.size() - offset);
  if (count > 0) std::memcpy(buffer.data(), bytes_.data() + offset, count);
  return count;
}

}  // namespace jet
