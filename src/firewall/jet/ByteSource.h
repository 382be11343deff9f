// Where a Jet file's bytes come from: a file handle in the program, a buffer in tests.
#pragma once

#include <cstdint>
#include <span>

#include "base/Error.h"

namespace jet {

/// Positioned reads over a fixed number of bytes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  /// Reads up to buffer.size() bytes from `offset`; fewer at the end, 0 beyond it.
  /// A failed read is the source's own error (a run-time error number for files).
  virtual base::Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) = 0;
  /// The number of bytes the source holds.
  virtual uint64_t Size() const = 0;
};

/// A source over bytes that the caller keeps alive.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  base::Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override;
  uint64_t Size() const override { return bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace jet
