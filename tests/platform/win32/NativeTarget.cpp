// The win32 platform as a contract target: a fresh folder under the user's temporary folder.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "../ContractTarget.h"
#include "base/Text.h"
#include "base/win32/OwnedHandle.h"

#include <windows.h>
#include <winioctl.h>

namespace platform::contract {
namespace {

std::wstring Wide(const std::string& utf8) {
  const std::u16string utf16 = base::text::Utf8ToUtf16Lossy(utf8);
  return std::wstring(utf16.begin(), utf16.end());
}

std::string Narrow(const std::wstring& wide) {
  return base::text::Utf16ToUtf8Lossy(std::u16string(wide.begin(), wide.end()));
}

// Removes a folder tree, clearing read-only marks; links are removed, never entered.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  const base::win32::OwnedFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (search) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      const DWORD attributes = found.dwFileAttributes;
      if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        if (!RemoveDirectoryW(path.c_str())) DeleteFileW(path.c_str());
      } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        RemoveTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search.Get(), &found));
  }
  RemoveDirectoryW(folder.c_str());
}

// A junction (mount point) at `link` to the absolute folder `target`, through the
// reparse-point control code, since Windows offers no plain function for it.
void MakeJunction(const std::wstring& link, const std::wstring& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return;
  const std::wstring substitute = std::wstring(L"\\?") + L"?\\" + target;
  const size_t substituteBytes = substitute.size() * sizeof(wchar_t);
  const size_t printBytes = target.size() * sizeof(wchar_t);
  // ReparseTag, ReparseDataLength, Reserved, then the mount point's four offsets and
  // lengths, then both names, each followed by a NUL.
  const size_t pathBytes = substituteBytes + sizeof(wchar_t) + printBytes + sizeof(wchar_t);
  std::vector<uint8_t> buffer(8 + 8 + pathBytes);
  auto put16 = [&](size_t at, size_t value) {
    buffer[at] = static_cast<uint8_t>(value);
    buffer[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  constexpr DWORD kMountPoint = 0xA0000003;
  for (int i = 0; i < 4; ++i) buffer[i] = static_cast<uint8_t>(kMountPoint >> (8 * i));
  put16(4, 8 + pathBytes);
  put16(8, 0);
  put16(10, substituteBytes);
  put16(12, substituteBytes + sizeof(wchar_t));
  put16(14, printBytes);
  std::memcpy(buffer.data() + 16, substitute.data(), substituteBytes);
  std::memcpy(buffer.data() + 16 + substituteBytes + sizeof(wchar_t), target.data(), printBytes);
  base::win32::OwnedHandle folder(CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder) {
    RemoveDirectoryW(link.c_str());
    return;
  }
  DWORD returned = 0;
  const BOOL made = DeviceIoControl(folder.Get(), FSCTL_SET_REPARSE_POINT, buffer.data(),
                                    static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
  folder.Close();
  if (!made) RemoveDirectoryW(link.c_str());
}

class Win32Target final : public Target {
 public:
  Win32Target() : platform_(CreateNativePlatform()) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::wstring candidate = std::wstring(temp, length) + L"kx-contract-" +
                                     std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64()) +
                                     L"-" + std::to_wstring(++counter);
      if (CreateDirectoryW(candidate.c_str(), nullptr)) {
        wideRoot_ = candidate;
        root_ = Narrow(candidate);
        return;
      }
    }
    throw std::runtime_error("no temporary folder");
  }
  ~Win32Target() override { RemoveTree(wideRoot_); }
  Platform& platform() override { return *platform_; }
  const std::string& Root() const override { return root_; }
  bool MakeFolderLink(const std::string& link, const std::string& target) override {
    const std::wstring from = Wide(link), to = Wide(target);
    // A symbolic link needs developer mode or a privilege; a junction needs neither.
    constexpr DWORD kAllowUnprivileged = 0x2;
    if (!CreateSymbolicLinkW(from.c_str(), to.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY | kAllowUnprivileged) &&
        !CreateSymbolicLinkW(from.c_str(), to.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
      MakeJunction(from, to);
    }
    // Some systems (Wine among them) report success without making anything.
    const DWORD attributes = GetFileAttributesW(from.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }
  bool MakeFileLink(const std::string& link, const std::string& target) override {
    const std::wstring from = Wide(link), to = Wide(target);
    constexpr DWORD kAllowUnprivileged = 0x2;
    if (!CreateSymbolicLinkW(from.c_str(), to.c_str(), kAllowUnprivileged)) {
      (void)CreateSymbolicLinkW(from.c_str(), to.c_str(), 0);
    }
    const DWORD attributes = GetFileAttributesW(from.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }
  std::shared_ptr<void> HoldLocked(const std::string& path) override {
    auto file = std::make_shared<base::win32::OwnedHandle>(CreateFileW(
        Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!*file) return nullptr;
    return file;
  }
  bool IsNative() const override { return true; }
  void SetVariable(const std::string& name, const std::optional<std::string>& value) override {
    const std::wstring wideValue = Wide(value.value_or(""));
    SetEnvironmentVariableW(Wide(name).c_str(), value ? wideValue.c_str() : nullptr);
  }
  std::pair<std::string, std::string> HarmlessProgram() override {
    return {JoinPath(platform_->files(), platform_->shell().SystemFolder(), "cmd.exe"), "/c exit 0"};
  }

 private:
  std::unique_ptr<Platform> platform_;
  std::wstring wideRoot_;
  std::string root_;
};

}  // namespace

std::unique_ptr<Target> MakeNativeTarget() { return std::make_unique<Win32Target>(); }

}  // namespace platform::contract
