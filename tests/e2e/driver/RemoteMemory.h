// A block of memory inside another process, for messages that carry pointers.
#pragma once

#include <cstddef>

#include "base/win32/OwnedHandle.h"

#include <windows.h>

namespace e2e {

/// Owns `size` bytes allocated in process `pid` (VirtualAllocEx) and frees them when
/// destroyed. Structures placed here must have the other process's layout: the driver
/// and the program under test are both x86-64 builds.
class RemoteMemory {
 public:
  /// Throws DriverError when the process cannot be opened or the memory not allocated,
  /// or when the process's pointer size differs from the driver's.
  RemoteMemory(DWORD pid, size_t size);
  ~RemoteMemory();
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  /// The block's address in the other process, at `offset`.
  void* At(size_t offset = 0) const { return static_cast<char*>(base_) + offset; }
  size_t Size() const { return size_; }
  /// Copies `size` bytes to `offset`. Throws DriverError when the range is outside the
  /// block or the copy fails.
  void Write(size_t offset, const void* data, size_t size) const;
  /// Copies `size` bytes from `offset`; fails like Write.
  void Read(size_t offset, void* data, size_t size) const;

 private:
  void Check(size_t offset, size_t size, const char* action) const;
  base::win32::OwnedHandle process_;
  void* base_ = nullptr;
  size_t size_ = 0;
};

}  // namespace e2e
