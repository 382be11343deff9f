// The posix platform as a contract target: a fresh folder under the temporary folder.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

#include "../ContractTarget.h"

namespace platform::contract {
namespace {

class PosixTarget final : public Target {
 public:
  PosixTarget() : platform_(CreateNativePlatform()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kx-contract-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~PosixTarget() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Platform& platform() override { return *platform_; }
  const std::string& Root() const override { return root_; }
  bool MakeFolderLink(const std::string& link, const std::string& target) override {
    return ::symlink(target.c_str(), link.c_str()) == 0;
  }
  bool MakeFileLink(const std::string& link, const std::string& target) override {
    return ::symlink(target.c_str(), link.c_str()) == 0;
  }
  // Linux has no mandatory locks: nothing can hold a file the way Windows does.
  std::shared_ptr<void> HoldLocked(const std::string&) override { return nullptr; }
  bool IsNative() const override { return true; }
  void SetVariable(const std::string& name, const std::optional<std::string>& value) override {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  std::pair<std::string, std::string> HarmlessProgram() override { return {"/bin/true", ""}; }

 private:
  std::unique_ptr<Platform> platform_;
  std::string root_;
};

}  // namespace

std::unique_ptr<Target> MakeNativeTarget() { return std::make_unique<PosixTarget>(); }

}  // namespace platform::contract
