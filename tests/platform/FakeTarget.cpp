// The fake platform as a contract target: a fresh drive per test.
#include "ContractTarget.h"

#include "platform/fake/FakePlatform.h"

namespace platform::contract {
namespace {

// Wraps one fake platform for the contract tests, with a drive T and a work folder on it made in
// the constructor. Links, locks, variables and a small program are set up through the fake's own
// controls, while tests act through platform(). MakeFakeTarget builds a new one per call, and
// AllTargets pairs it with the native target of the build.
class FakeTarget final : public Target {
 public:
  FakeTarget() {
    fake_.fakeFiles().AddDrive('T');
    (void)fake_.fakeFiles().AddFolder(root_);
  }
  Platform& platform() override { return fake_; }
  const std::string& Root() const override { return root_; }
  bool MakeFolderLink(const std::string& link, const std::string& target) override {
    return fake_.fakeFiles().AddLink(link, target).ok();
  }
  bool MakeFileLink(const std::string& link, const std::string& target) override {
    return fake_.fakeFiles().AddLink(link, target).ok();
  }
  std::shared_ptr<void> HoldLocked(const std::string& path) override {
    if (!fake_.fakeFiles().Lock(path).ok()) return nullptr;
    auto* files = &fake_.fakeFiles();
    // The deleter ignores its pointer and unlocks the path, so dropping the last reference ends
    // the lock; that must happen while this target still lives, because files points into fake_.
    return std::shared_ptr<void>(files, [files, path](void*) { (void)files->Unlock(path); });
  }
  bool IsNative() const override { return false; }
  void SetVariable(const std::string& name, const std::optional<std::string>& value) override {
    if (value)
      fake_.fakeMachine().SetVariable(name, *value);
    else
      fake_.fakeMachine().UnsetVariable(name);
  }
  std::pair<std::string, std::string> HarmlessProgram() override {
    const std::string path = JoinPath(fake_.files(), root_, "tool.exe");
    (void)fake_.fakeFiles().AddFile(path, "MZ");
    return {path, "/c exit 0"};
  }

 private:
  fake::FakePlatform fake_;
  std::string root_ = "T:\\Work";
};

}  // namespace

std::unique_ptr<Target> MakeFakeTarget() { return std::make_unique<FakeTarget>(); }

std::vector<TargetFactory> AllTargets() {
#ifdef _WIN32
  const char* native = "Win32";
#else
  const char* native = "Posix";
#endif
  return {{"Fake", MakeFakeTarget}, {native, MakeNativeTarget}};
}

}  // namespace platform::contract
