// The native platform of a Windows build.
#include "platform/win32/Platform.h"

namespace platform {

std::unique_ptr<Platform> CreateNativePlatform() { return std::make_unique<win32::Platform>(); }

}  // namespace platform
