// The services of the operating system, gathered: one implementation per platform
// (win32, posix) and an in-memory fake for tests.
#pragma once

#include <memory>

#include "platform/Files.h"
#include "platform/Processes.h"
#include "platform/System.h"

namespace platform {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual Files& files() = 0;
  virtual System& system() = 0;
  virtual Processes& processes() = 0;
};

/// The implementation for the platform the program was built for.
std::unique_ptr<Platform> CreateNativePlatform();

}  // namespace platform
