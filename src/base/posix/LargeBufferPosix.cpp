// Large buffers in transparent huge pages, where the kernel has them.
#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "base/LargeBuffer.h"

namespace base {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Below this a huge page would mostly hold nothing.
constexpr size_t kHugeEnough = size_t{512} << 10;

}  // namespace

LargeBuffer::LargeBuffer(size_t size) : size_(size) {
  if (size == 0) return;
  if (size >= kHugeEnough) {
    // Anonymous mappings are zero-filled; one huge page more lets the block start on
    // a huge-page boundary, which the kernel needs before it backs it with huge pages.
    const size_t length = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* mapping = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping != MAP_FAILED) {
      mapping_ = mapping;
      mappingSize_ = length + kHugePage;
      const auto start = (reinterpret_cast<uintptr_t>(mapping) + kHugePage - 1) & ~(kHugePage - 1);
      data_ = reinterpret_cast<uint8_t*>(start);
#ifdef MADV_HUGEPAGE
      ::madvise(data_, length, MADV_HUGEPAGE);  // a hint: without huge pages it works as well
#endif
      return;
    }
  }
  data_ = static_cast<uint8_t*>(std::calloc(size, 1));
  if (data_ == nullptr) throw std::bad_alloc();
}

void LargeBuffer::Release() {
  if (mapping_ != nullptr) {
    ::munmap(mapping_, mappingSize_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  size_ = 0;
  mapping_ = nullptr;
  mappingSize_ = 0;
}

}  // namespace base
