// The in-memory platform for tests and demos.
#include "platform/fake/FakePlatform.h"

namespace platform::fake {

FakePlatform::FakePlatform() { (void)files_.AddFolder(system_.ApplicationFolder()); }

}  // namespace platform::fake
