// The fake process table as a contract target.
#include "ProcessTarget.h"

#include "platform/fake/FakePlatform.h"

namespace platform::contract {
namespace {

// Lets the shared process tests run against a scripted process table. The constructor makes the
// work folder and registers a process to stand for the test program; StartWaiting then adds
// children of it, each with a file of its own under the root. The processes share one owner id,
// whose account name is set before the first of them starts.
class FakeProcessTarget final : public ProcessTarget {
 public:
  FakeProcessTarget() {
    (void)fake_.fakeFiles().AddFolder(root_);
    fake_.fakeProcesses().SetAccount(kUser, AccountName{"KX-HOST", "tester"});
    fake_.fakeProcesses().SetCurrentProcessId(fake_.fakeProcesses().Start("C:\\Kestrix\\kestrix-tests.exe", Owned()));
  }
  Platform& platform() override { return fake_; }
  const std::string& Root() const override { return root_; }
  std::string At(const std::string& name) const override { return root_ + "\\" + name; }
  uint32_t StartWaiting(const std::string& exeName) override {
    const std::string path = At(exeName);
    // A file that cannot be added gives id 0, the sign that nothing was started.
    if (!fake_.fakeFiles().AddFile(path, "MZ").ok()) return 0;
    platform::fake::FakeProcesses::Options options = Owned();
    options.parentId = fake_.processes().CurrentProcessId();
    return fake_.fakeProcesses().Start(path, options);
  }
  // The time limit is ignored: the table is asked once, without waiting.
  bool WaitEnded(uint32_t id, int) override { return !fake_.fakeProcesses().IsRunning(id); }
  bool IsNative() const override { return false; }
  bool CaseInsensitivePaths() const override { return true; }

 private:
  static constexpr const char* kUser = "S-1-5-21-7-1001";
  static platform::fake::FakeProcesses::Options Owned() {
    platform::fake::FakeProcesses::Options options;
    options.ownerId = kUser;
    options.workingSet = 3 * 1024 * 1024;
    return options;
  }
  platform::fake::FakePlatform fake_;
  std::string root_ = "C:\\Work";
};

}  // namespace

std::unique_ptr<ProcessTarget> MakeFakeProcessTarget() { return std::make_unique<FakeProcessTarget>(); }

std::vector<ProcessTargetFactory> AllProcessTargets() {
#ifdef _WIN32
  const char* native = "Win32";
#else
  const char* native = "Posix";
#endif
  // Both builds use the same factory function; only the shown name differs.
  return {{"Fake", MakeFakeProcessTarget}, {native, MakeNativeProcessTarget}};
}

}  // namespace platform::contract
