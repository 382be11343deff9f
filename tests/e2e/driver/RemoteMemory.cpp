// Memory in another process through VirtualAllocEx, WriteProcessMemory and ReadProcessMemory.
#include "RemoteMemory.h"

#include "Process.h"
#include "Wait.h"

namespace e2e {

// Owns a read-write block in another process, so that messages can carry pointers valid there. The
// constructor opens the process, compares pointer sizes and only then allocates; Write and Read
// copy through the same handle after Check has tested the range.
RemoteMemory::RemoteMemory(DWORD pid, size_t size) : size_(size) {
  process_.Reset(
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION, FALSE, pid));
  if (!process_) throw DriverError("cannot open process " + std::to_string(pid) + ": " + LastErrorText());
  BOOL theirsWow = FALSE, oursWow = FALSE;
  IsWow64Process(process_.Get(), &theirsWow);
  IsWow64Process(GetCurrentProcess(), &oursWow);
  // The structures are written in the driver's own layout, which a process with another pointer
  // size would misread.
  if (theirsWow != oursWow)
    throw DriverError("process " + std::to_string(pid) +
                      " has another pointer size than the driver; its list views need a driver of its own build");
  base_ = VirtualAllocEx(process_.Get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!base_) throw DriverError("cannot allocate memory in process " + std::to_string(pid) + ": " + LastErrorText());
}

// MEM_RELEASE demands a size of 0 and frees the whole block. The handle is a member, so it is
// still open here.
RemoteMemory::~RemoteMemory() { VirtualFreeEx(process_.Get(), base_, 0, MEM_RELEASE); }

void RemoteMemory::Check(size_t offset, size_t size, const char* action) const {
  // Subtracting avoids the overflow that offset + size could have: in a block of 100, offset 90
  // and size 20 fail because 20 > 10.
  if (offset > size_ || size > size_ - offset)
    throw DriverError(std::string(action) + " outside the remote block (" + std::to_string(offset) + "+" +
                      std::to_string(size) + " of " + std::to_string(size_) + ")");
}

void RemoteMemory::Write(size_t offset, const void* data, size_t size) const {
  Check(offset, size, "write");
  SIZE_T done = 0;
  if (!WriteProcessMemory(process_.Get(), At(offset), data, size, &done) || done != size)
    throw DriverError("cannot write into the other process: " + LastErrorText());
}

void RemoteMemory::Read(size_t offset, void* data, size_t size) const {
  Check(offset, size, "read");
  SIZE_T done = 0;
  if (!ReadProcessMemory(process_.Get(), At(offset), data, size, &done) || done != size)
    throw DriverError("cannot read from the other process: " + LastErrorText());
}

}  // namespace e2e
