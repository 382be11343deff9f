// Facts about the running program and the clock, from /proc and the C library.
#include "platform/posix/System.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

#include <limits.h>
#include <unistd.h>

namespace platform::posix {
namespace {

// Drops trailing '/' except from the root itself.
std::string WithoutTrailingSeparator(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::optional<std::string> ExecutableFolder() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(n));
      const size_t slash = path.rfind('/');
      if (slash == std::string::npos) return std::nullopt;
      return slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Installed as a package (the executable in a bin folder without a database beside
// it), the tool keeps each user's data in $XDG_DATA_HOME/kestrix (~/.local/share/kestrix),
// which starts with copies of the package's signature and rule databases from
// <prefix>/share/kestrix.
std::optional<std::string> InstalledDataFolder(const std::string& executableFolder) {
  namespace fs = std::filesystem;
  std::error_code failed;
  const fs::path own(executableFolder);
  if (fs::exists(own / "Signature.ZEQGuard", failed)) return std::nullopt;
  const fs::path shipped = own.parent_path() / "share" / "kestrix" / "Signature.ZEQGuard";
  if (!fs::is_regular_file(shipped, failed)) return std::nullopt;
  fs::path data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    data = fs::path(xdg) / "kestrix";
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    data = fs::path(home) / ".local" / "share" / "kestrix";
  } else {
    return std::nullopt;
  }
  fs::create_directories(data, failed);
  // Never over a database the user has added to.
  for (const char* name : {"Signature.ZEQGuard", "Datnet.mdb"}) {
    if (fs::is_regular_file(shipped.parent_path() / name, failed))
      fs::copy_file(shipped.parent_path() / name, data / name, fs::copy_options::skip_existing, failed);
  }
  return data.string();
}

}  // namespace

std::string System::ApplicationFolder() {
  if (applicationFolder_) return *applicationFolder_;
  if (auto folder = ExecutableFolder()) {
    if (auto installed = InstalledDataFolder(*folder)) return *installed;
    return *folder;
  }
  std::vector<char> cwd(PATH_MAX);
  if (::getcwd(cwd.data(), cwd.size()) != nullptr) return cwd.data();
  return ".";
}

void System::SetApplicationFolder(std::string folder) {
  applicationFolder_ = WithoutTrailingSeparator(std::move(folder));
}

base::DateTime System::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return base::DateTime{};
  return base::DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                        local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace platform::posix
