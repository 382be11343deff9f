// Memory for one large block of bytes read at start-up, such as the signature database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace base {

/// A zero-initialised block of `size` bytes, owned and movable. Large blocks come from
/// the system in huge pages where it offers them: on some machines taking a fresh
/// page costs more than filling it, so a megabyte read into 4 KiB pages can take
/// longer than all the work on it.
class LargeBuffer {
 public:
  LargeBuffer() = default;
  explicit LargeBuffer(size_t size);
  ~LargeBuffer();
  LargeBuffer(LargeBuffer&& other) noexcept;
  LargeBuffer& operator=(LargeBuffer&& other) noexcept;
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  std::span<uint8_t> bytes() { return {data_, size_}; }
  std::span<const uint8_t> bytes() const { return {data_, size_}; }
  /// Shows only the first `size` bytes from now on (the memory stays until the end).
  void Shrink(size_t size) {
    if (size < size_) size_ = size;
  }

 private:
  void Release();

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  // What the system handed out, when it is not data_ itself (an aligned mapping).
  void* mapping_ = nullptr;
  size_t mappingSize_ = 0;
};

}  // namespace base
