// A harmless program for the process guard's tests: it waits for the seconds given
// (60 by default). Its stamp area is filled by each test with bytes of its own, so that
// the file it runs from is unlike any other program's.
#include <cstdlib>

#include <unistd.h>

// Initialised, so that the whole area is stored in the file where a test can find it.
extern const unsigned char kGuardStamp[24576];
const unsigned char kGuardStamp[24576] = {'K', 'X', '-', 'G', 'U', 'A', 'R', 'D',
                                          '-', 'S', 'T', 'A', 'M', 'P', '-', '1'};

int main(int argc, char** argv) {
  unsigned seconds = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 60u;
  while (seconds > 0) seconds = ::sleep(seconds);
  // Read, so that the area stays in the program.
  return kGuardStamp[static_cast<unsigned>(argc) % sizeof kGuardStamp] == 1 ? 1 : 0;
}
