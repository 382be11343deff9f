// A file system of a test's own for the Linux guard: a small tmpfs mounted on a fresh
// folder, so that a guard marks nothing else of the shared machine, unmounted (lazily,
// so that a program still running from it cannot keep it) when the test ends. A test
// that crashes leaves at most an empty mount; the kernel allows every request of a
// guard whose process is gone.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

namespace testing_support {

class GuardedMount {
 public:
  GuardedMount() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("kestrix-guard-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::error_code error;
    std::filesystem::create_directories(path_, error);
    if (error) {
      why_ = "cannot create " + path_.string() + ": " + error.message();
      return;
    }
    if (::mount("kestrix-test", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=128m,mode=0755") != 0) {
      why_ = std::string("cannot mount a tmpfs for the guard (root is needed): ") + std::strerror(errno);
      std::filesystem::remove(path_, error);
      return;
    }
    mounted_ = true;
  }
  ~GuardedMount() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  GuardedMount(const GuardedMount&) = delete;
  GuardedMount& operator=(const GuardedMount&) = delete;

  /// Empty when the mount is ready; otherwise why not, for the test's skip.
  const std::string& Unavailable() const { return why_; }
  std::string Path() const { return path_.string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  /// Writes a file of the mount with `mode`.
  std::string Write(const std::string& name, const std::string& bytes, std::filesystem::perms mode) const {
    const std::string path = *this / name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::permissions(path, mode);
    return path;
  }

 private:
  std::filesystem::path path_;
  std::string why_;
  bool mounted_ = false;
};

}  // namespace testing_support
