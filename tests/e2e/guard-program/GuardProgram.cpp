// A harmless Windows program for the real-time protection tests: it waits a minute
// and ends. Built in the tree, so no other program shares its file's fingerprint.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Sleep(60000);
  return 0;
}
