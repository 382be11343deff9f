// The in-memory platform for tests and demos: a fake file system and a settable clock.
#pragma once

#include "platform/Platform.h"
#include "platform/fake/FakeFiles.h"
#include "platform/fake/FakeSystem.h"

namespace platform::fake {

/// A machine with drive C: holding the empty ApplicationFolder C:\Kestrix.
class FakePlatform final : public platform::Platform {
 public:
  FakePlatform();
  platform::Files& files() override { return files_; }
  platform::System& system() override { return system_; }

  /// The same objects with their scripting functions.
  FakeFiles& fakeFiles() { return files_; }
  FakeSystem& fakeSystem() { return system_; }

 private:
  FakeFiles files_;
  FakeSystem system_;
};

}  // namespace platform::fake
