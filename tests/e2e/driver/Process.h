// Starting the program under test and owning it until the test ends.
#pragma once

#include <string>

#include "Wait.h"
#include "base/win32/OwnedHandle.h"

#include <windows.h>

namespace e2e {

/// One started program. The destructor ends a program that still runs (and waits for
/// it), so a failing test never leaves its program behind; Release() opts out.
class Process {
 public:
  /// Starts `program` (a full Windows path) with `arguments` appended to its quoted path
  /// and `workingFolder` as its current folder (empty: the program's own folder).
  /// Throws DriverError naming the program and the OS error when it cannot start.
  static Process Start(const std::wstring& program, const std::wstring& arguments = {},
                       const std::wstring& workingFolder = {});

  Process() = default;
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  DWORD Pid() const { return pid_; }
  HANDLE Handle() const { return process_.Get(); }
  bool IsRunning() const;

  /// Waits until the program has ended and returns its exit code. Throws DriverError
  /// when it still runs after `timeout`.
  DWORD WaitForExit(Millis timeout = kDefaultTimeout);
  /// Ends the program at once and waits for it to go; quiet when it has already ended.
  void Terminate(UINT exitCode = 1);
  /// Gives up ownership: the program keeps running after this object dies.
  void Release();

 private:
  void Close();
  base::win32::OwnedHandle process_;
  DWORD pid_ = 0;
};

/// The folder part of a Windows path ("C:\a\b.exe" → "C:\a").
std::wstring FolderOf(const std::wstring& path);

/// A Linux path as the programs under Wine see it ("/work/x" → "Z:\work\x"), through
/// Wine's own mapping when present. Throws DriverError when Wine cannot map it.
std::wstring WindowsPathOf(const std::string& unixPath);

/// A Windows path as Linux programs see it ("Z:\work\x" → "/work/x"). Throws DriverError
/// when the path has no Linux counterpart.
std::string UnixPathOf(const std::wstring& windowsPath);

/// The Linux path in environment variable `name` as a Windows path (for example
/// KESTRIX_E2E_BUILD, the build folder). Throws DriverError when unset.
std::wstring EnvironmentPath(const char* name);

/// The build folder of the run (environment variable KESTRIX_E2E_BUILD, a Linux path)
/// as a Windows path. Throws DriverError when unset.
std::wstring BuildFolder();
/// The staged application folder, BuildFolder() + "\app".
std::wstring AppFolder();

/// The OS error text of GetLastError() (or `code`), for failure messages.
std::string LastErrorText(DWORD code = GetLastError());

}  // namespace e2e
