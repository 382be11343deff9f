// Completing relative paths with the standard library, which asks the system.
#include "platform/FullPath.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string FullPath(std::string_view path) {
  if (path.empty()) return {};
  const std::filesystem::path given(std::u8string(path.begin(), path.end()));
  if (given.is_absolute()) return std::string(path);
  std::error_code failed;
  const std::filesystem::path full = std::filesystem::absolute(given, failed);
  if (failed) return std::string(path);
  const std::u8string text = full.lexically_normal().u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace platform
