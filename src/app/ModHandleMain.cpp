// Path helpers of the main module.
#include "app/ModHandleMain.h"

#include "app/ModScanning.h"

namespace app {

std::string AddTrailingSeparator(std::string_view path, char separator) {
  std::string out(path);
  if (out.empty() || out.back() != separator) out += separator;
  return out;
}

std::string AddBackslash(std::string_view path) { return AddTrailingSeparator(path, '\\'); }

std::string GetSystemFolder(platform::Platform& platform) {
  return AddTrailingSeparator(CutAtNul(platform.shell().SystemFolder()), platform.files().Separator());
}

}  // namespace app
