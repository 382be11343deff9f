// The native platform of a Linux build.
#include "platform/posix/Platform.h"

#include "platform/posix/ExecGuard.h"

namespace platform {

base::Expected<std::unique_ptr<platform::ExecGuard>> posix::Platform::OpenExecGuard() {
  auto guard = posix::ExecGuard::Open();
  if (!guard) return guard.error();
  return std::unique_ptr<platform::ExecGuard>(std::move(*guard));
}

std::unique_ptr<Platform> CreateNativePlatform() { return std::make_unique<posix::Platform>(); }

}  // namespace platform
