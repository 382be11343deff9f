// The existence test that the process checks use.
#include "app/ModSignature.h"

namespace app {

bool PathExists(platform::Files& files, std::string_view path) { return !path.empty() && files.Exists(path); }

}  // namespace app
