// The /proc processes as a contract target: copies of sleep(1) started as children.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../ProcessTarget.h"

namespace platform::contract {
namespace {

class PosixProcessTarget final : public ProcessTarget {
 public:
  PosixProcessTarget() : platform_(CreateNativePlatform()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kx-processes-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~PosixProcessTarget() override {
    for (pid_t child : children_) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Platform& platform() override { return *platform_; }
  const std::string& Root() const override { return root_; }
  std::string At(const std::string& name) const override { return root_ + "/" + name; }

  uint32_t StartWaiting(const std::string& exeName) override {
    const std::string path = At(exeName);
    std::error_code error;
    std::filesystem::copy_file(SleepBinary(), path, error);
    if (error) return 0;
    const pid_t child = ::fork();
    if (child < 0) return 0;
    if (child == 0) {
      ::execl(path.c_str(), exeName.c_str(), "600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    children_.insert(child);
    // Until exec has happened the child still runs this test program.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      auto exe = platform_->processes().MainExecutablePath(static_cast<uint32_t>(child));
      if (exe && *exe == path) return static_cast<uint32_t>(child);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 0;
  }

  bool WaitEnded(uint32_t id, int milliseconds) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      const pid_t done = ::waitpid(static_cast<pid_t>(id), nullptr, WNOHANG);
      if (done == static_cast<pid_t>(id) || (done < 0 && errno == ECHILD)) {
        children_.erase(static_cast<pid_t>(id));
        return true;
      }
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  bool IsNative() const override { return true; }
  bool CaseInsensitivePaths() const override { return false; }

 private:
  static std::string SleepBinary() {
    for (const char* candidate : {"/bin/sleep", "/usr/bin/sleep"}) {
      if (::access(candidate, X_OK) == 0) return candidate;
    }
    throw std::runtime_error("no sleep program");
  }
  std::unique_ptr<Platform> platform_;
  std::string root_;
  std::set<pid_t> children_;
};

}  // namespace

std::unique_ptr<ProcessTarget> MakeNativeProcessTarget() { return std::make_unique<PosixProcessTarget>(); }

}  // namespace platform::contract
