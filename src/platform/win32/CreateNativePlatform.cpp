// The native platform of a Windows build.
#include "platform/win32/Platform.h"

#include <windows.h>

namespace platform {

std::unique_ptr<Platform> CreateNativePlatform() {
  // A removable drive without media would otherwise raise the system's critical-error
  // box for every look at it (the drive list, autorun removal); the calls fail instead.
  SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS);
  return std::make_unique<win32::Platform>();
}

}  // namespace platform
