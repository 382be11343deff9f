// Starting programs and documents through the W functions.
#include "platform/win32/Shell.h"

#include <string>

#include "base/Text.h"
#include "base/win32/OwnedHandle.h"
#include "platform/win32/WidePath.h"

#include <windows.h>
#include <shellapi.h>

namespace platform::win32 {
namespace {

// A drive-rooted ("C:\...") or UNC ("\\server\...") path: nothing the system would
// complete from the current folder or the search path.
bool IsFullPath(std::string_view path) {
  if (path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
    return true;
  return path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
}

std::string FolderFrom(UINT (*get)(LPWSTR, UINT)) {
  wchar_t buffer[MAX_PATH + 1] = {};
  const UINT n = get(buffer, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return {};
  std::string folder = FromWide(std::wstring_view(buffer, n));
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

UINT SystemDirectory(LPWSTR buffer, UINT size) { return GetSystemDirectoryW(buffer, size); }
UINT WindowsDirectory(LPWSTR buffer, UINT size) { return GetWindowsDirectoryW(buffer, size); }

}  // namespace

base::Expected<void> Shell::StartProgram(std::string_view program, std::string_view arguments) {
  if (!IsFullPath(program)) return base::Error::Runtime(base::errc::BadFileNameOrNumber);
  auto path = ToWidePath(program);
  if (!path) return path.error();
  // The program's own name comes first on its command line, quoted for blanks.
  std::wstring commandLine = L"\"" + ToWide(program) + L"\"";
  if (!arguments.empty()) commandLine += L" " + ToWide(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(path->c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return FromWin32Error(GetLastError(), *path);
  // The program runs on its own; nothing here waits for it.
  base::win32::OwnedHandle thread(info.hThread);
  base::win32::OwnedHandle process(info.hProcess);
  return {};
}

base::Expected<void> Shell::OpenWithShell(std::string_view target, std::string_view workingFolder) {
  if (target.empty() || target.find('\0') != std::string_view::npos)
    return base::Error::Runtime(base::errc::BadFileNameOrNumber);
  const std::wstring wideTarget = ToWide(target);
  const std::wstring folder = ToWide(workingFolder);
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
      nullptr, nullptr, wideTarget.c_str(), nullptr, folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL));
  if (result > 32) return {};
  switch (result) {
    case SE_ERR_FNF: return base::Error::Runtime(base::errc::FileNotFound);
    case SE_ERR_PNF: return base::Error::Runtime(base::errc::PathNotFound);
    case SE_ERR_ACCESSDENIED: return base::Error::Runtime(base::errc::PermissionDenied);
    default: return base::Error::Runtime(base::errc::PathFileAccessError);
  }
}

std::string Shell::SystemFolder() { return FolderFrom(&SystemDirectory); }

std::string Shell::WindowsFolder() { return FolderFrom(&WindowsDirectory); }

void Shell::Beep(uint32_t frequencyHz, uint32_t durationMs) {
  // The speaker takes 37–32767 Hz; outside that the call fails, which is nothing to report.
  (void)::Beep(frequencyHz, durationMs);
}

}  // namespace platform::win32
