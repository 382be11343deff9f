// A harmless program for the process guard's tests. Its stamp area is filled by each
// test with bytes of its own, so that the file it runs from is unlike any other
// program's.
//   kx-guard-target [SECONDS]              waits (60 seconds by default)
//   kx-guard-target --mark FILE [SECONDS]  first creates FILE, then waits (0 by default)
//   kx-guard-target --load LIBRARY         loads LIBRARY; exit 0, or 3 when it cannot
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

// Initialised, so that the whole area is stored in the file where a test can find it.
extern const unsigned char kGuardStamp[24576];
const unsigned char kGuardStamp[24576] = {'K', 'X', '-', 'G', 'U', 'A', 'R', 'D',
                                          '-', 'S', 'T', 'A', 'M', 'P', '-', '1'};

namespace {

void Wait(unsigned seconds) {
  while (seconds > 0) seconds = ::sleep(seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--mark") == 0) {
    // The program's first action: a file that a blocked program never makes.
    const int marker = ::open(argv[2], O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (marker >= 0) ::close(marker);
    Wait(argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 0u);
    return marker >= 0 ? 0 : 2;
  }
  if (argc > 2 && std::strcmp(argv[1], "--load") == 0) {
    if (::dlopen(argv[2], RTLD_NOW | RTLD_LOCAL) != nullptr) return 0;
    std::fprintf(stderr, "%s\n", ::dlerror());
    return 3;
  }
  Wait(argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 60u);
  // Read, so that the area stays in the program.
  return kGuardStamp[static_cast<unsigned>(argc) % sizeof kGuardStamp] == 1 ? 1 : 0;
}
