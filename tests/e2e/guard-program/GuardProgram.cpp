// A harmless Windows program for the real-time protection tests: it waits a minute
// and ends. Its stamp area is filled by each test with bytes of its own, so that the
// file it runs from is unlike any other program's.
#include <windows.h>

// Initialised, so that the whole area is stored in the file where a test can find it.
extern const unsigned char kGuardStamp[24576];
const unsigned char kGuardStamp[24576] = {'K', 'X', '-', 'G', 'U', 'A', 'R', 'D',
                                          '-', 'S', 'T', 'A', 'M', 'P', '-', '1'};

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  Sleep(60000);
  // Read, so that the area stays in the program.
  return kGuardStamp[static_cast<unsigned>(show) % sizeof kGuardStamp] == 1 ? 1 : 0;
}
