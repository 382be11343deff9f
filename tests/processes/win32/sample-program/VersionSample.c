/* A small Windows program of ours with a version resource: it waits until it is
   ended, so the process manager's tests can list it, read its file and end it. */
#include <windows.h>

void SampleMain(void) {
  Sleep(INFINITE);
  ExitProcess(0);
}
