// A harmless library for the guard's tests: loading it runs its constructor, whose
// one action is to create the file that KX_GUARD_MARKER names. Its stamp area, filled
// by each test with bytes of its own, makes its file unlike any other.
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

extern "C" {
// Initialised and exported, so that the whole area is stored in the file.
extern const unsigned char kGuardLibraryStamp[24576];
const unsigned char kGuardLibraryStamp[24576] = {'K', 'X', '-', 'G', 'U', 'A', 'R', 'D',
                                                 '-', 'S', 'T', 'A', 'M', 'P', '-', '1'};
}

namespace {

__attribute__((constructor)) void MarkLoaded() {
  const char* marker = std::getenv("KX_GUARD_MARKER");
  if (marker == nullptr) return;
  const int fd = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

}  // namespace
