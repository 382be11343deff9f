// The Windows processes as a contract target: copies of this test program started as
// children, each waiting in ProcessHelper.WaitsUntilEnded until it is ended.
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>

#include "../ProcessTarget.h"
#include "base/win32/OwnedHandle.h"

#include <windows.h>

namespace platform::contract {
namespace {

std::wstring Widen(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8Of(const std::wstring& wide) {
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

class Win32ProcessTarget final : public ProcessTarget {
 public:
  Win32ProcessTarget() : platform_(CreateNativePlatform()) {
    std::random_device random;
    rootPath_ = std::filesystem::temp_directory_path() /
                (L"kx-processes-" + std::to_wstring(random()) + L"-" + std::to_wstring(random()));
    std::filesystem::create_directories(rootPath_);
    root_ = Utf8Of(rootPath_.wstring());
  }
  ~Win32ProcessTarget() override {
    for (auto& [id, handle] : children_) {
      TerminateProcess(handle.Get(), 1);
      WaitForSingleObject(handle.Get(), 5000);
    }
    std::error_code ignored;
    std::filesystem::remove_all(rootPath_, ignored);
  }
  Platform& platform() override { return *platform_; }
  const std::string& Root() const override { return root_; }
  std::string At(const std::string& name) const override { return root_ + "\\" + name; }

  uint32_t StartWaiting(const std::string& exeName) override {
    wchar_t self[MAX_PATH * 2];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) return 0;
    const std::wstring path = Widen(At(exeName));
    if (!CopyFileW(self, path.c_str(), TRUE)) return 0;
    std::wstring commandLine = L"\"" + path + L"\" --gtest_filter=ProcessHelper.WaitsUntilEnded";
    SetEnvironmentVariableW(L"KESTRIX_PROCESS_HELPER", L"wait");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &startup, &info);
    SetEnvironmentVariableW(L"KESTRIX_PROCESS_HELPER", nullptr);
    if (!started) return 0;
    base::win32::OwnedHandle thread(info.hThread);
    children_[info.dwProcessId] = base::win32::OwnedHandle(info.hProcess);
    return info.dwProcessId;
  }

  bool WaitEnded(uint32_t id, int milliseconds) override {
    const auto found = children_.find(id);
    if (found == children_.end()) return true;
    if (WaitForSingleObject(found->second.Get(), static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) return false;
    children_.erase(found);
    return true;
  }
  bool IsNative() const override { return true; }
  bool CaseInsensitivePaths() const override { return true; }

 private:
  std::unique_ptr<Platform> platform_;
  std::filesystem::path rootPath_;
  std::string root_;
  std::map<uint32_t, base::win32::OwnedHandle> children_;
};

}  // namespace

std::unique_ptr<ProcessTarget> MakeNativeProcessTarget() { return std::make_unique<Win32ProcessTarget>(); }

}  // namespace platform::contract
