// The native platform of a Linux build.
#include "platform/posix/Platform.h"

namespace platform {

std::unique_ptr<Platform> CreateNativePlatform() { return std::make_unique<posix::Platform>(); }

}  // namespace platform
