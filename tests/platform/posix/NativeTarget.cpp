// The posix platform as a contract target: a fresh folder under the temporary folder.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "../ContractTarget.h"
#include "support/WithoutFileOverride.h"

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
  // Linux has no mandatory locks. What another program's lock does to us on Windows, a
  // file we may neither read nor write in a folder we may not change does here: the file
  // loses every permission, its folder its write bit, and this thread the capabilities
  // that let root pass them, until the hold goes.
  std::shared_ptr<void> HoldLocked(const std::string& path) override {
    struct Hold {
      std::string file, folder;
      mode_t fileMode = 0, folderMode = 0;
      testing_support::WithoutFileOverride override;
      ~Hold() {
        ::chmod(folder.c_str(), folderMode);
        ::chmod(file.c_str(), fileMode);
      }
    };
    struct stat fileState {
    }, folderState{};
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (::stat(path.c_str(), &fileState) != 0 || ::stat(folder.c_str(), &folderState) != 0) return nullptr;
    auto hold = std::make_shared<Hold>();
    hold->file = path;
    hold->folder = folder;
    hold->fileMode = fileState.st_mode & 07777;
    hold->folderMode = folderState.st_mode & 07777;
    if (!hold->override.Lowered()) return nullptr;
    ::chmod(path.c_str(), 0);
    ::chmod(folder.c_str(), hold->folderMode & 07555);
    return hold;
  }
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
