// Large buffers on Windows: ordinary zeroed heap blocks (large pages need a privilege
// that a desktop program does not hold).
#include <cstdlib>
#include <new>

#include "base/LargeBuffer.h"

namespace base {

LargeBuffer::LargeBuffer(size_t size) : size_(size) {
  if (size == 0) return;
  data_ = static_cast<uint8_t*>(std::calloc(size, 1));
  if (data_ == nullptr) throw std::bad_alloc();
}

void LargeBuffer::Release() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapping_ = nullptr;
  mappingSize_ = 0;
}

}  // namespace base
