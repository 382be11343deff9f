// Path helpers of the windows.
#include "app/PathHelpers.h"

#include "app/TextHelpers.h"

namespace app {

std::string AddBackslash(std::string_view path) { return platform::WithTrailingSeparator(path, '\\'); }

std::string GetSystemFolder(platform::Platform& platform) {
  return platform::WithTrailingSeparator(CutAtNul(platform.shell().SystemFolder()), platform.files().Separator());
}

bool PathExists(platform::Files& files, std::string_view path) { return !path.empty() && files.Exists(path); }

}  // namespace app
