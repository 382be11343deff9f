// Starting the program under test with CreateProcessW, and Linux ⇄ Windows path mapping.
#include "Process.h"

#include <cstdlib>
#include <utility>

namespace e2e {

// Starts a program with CreateProcessW, owns its handle until the object dies, and maps paths
// between Linux and Windows form. Start fills process_ and pid_ together. The destructor and move
// assignment go through Close, which terminates what still runs before it drops the handle, while
// Release drops the handle first so that nothing is left to terminate. The path functions look up
// Wine's mapping exports at run time, and BuildFolder and AppFolder rest on them through
// EnvironmentPath. LastErrorText supplies the system's reason for failure messages.
std::string LastErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the buffer
  // argument, hence the cast of a pointer to a pointer. IGNORE_INSERTS is needed because no values
  // are passed for placeholders such as %1.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const base::win32::OwnedLocalMemory<wchar_t*> owned(buffer);
  // A code without a system text leaves n at 0, and the result is then just "error" and the
  // number.
  std::wstring text = n ? std::wstring(buffer, n) : std::wstring();
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return "error " + std::to_string(code) + (text.empty() ? "" : " (" + Utf8(text) + ")");
}

std::wstring FolderOf(const std::wstring& path) {
  // Either separator counts, so "C:/a\b.exe" gives "C:/a". A bare file name gives an empty folder,
  // which Start passes on as null: the program then inherits the driver's current folder.
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

Process Process::Start(const std::wstring& program, const std::wstring& arguments, const std::wstring& workingFolder) {
  // The quotes keep a path with spaces together as the program's first argument.
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  std::wstring folder = workingFolder.empty() ? FolderOf(program) : workingFolder;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into the command line, so it gets its own buffer.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info))
    throw DriverError("cannot start " + Utf8(program) + " in " + Utf8(folder) + ": " + LastErrorText());
  // The thread handle is not needed; closing it does not stop the thread.
  base::win32::OwnedHandle thread(info.hThread);
  Process p;
  p.process_.Reset(info.hProcess);
  p.pid_ = info.dwProcessId;
  return p;
}

Process::Process(Process&& other) noexcept : process_(std::move(other.process_)), pid_(std::exchange(other.pid_, 0)) {}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    // The program held so far is ended before its handle is overwritten. Without the
    // self-assignment test above, this would end the very program being kept.
    Close();
    process_ = std::move(other.process_);
    pid_ = std::exchange(other.pid_, 0);
  }
  return *this;
}

Process::~Process() { Close(); }

void Process::Close() {
  if (!process_) return;
  // Terminate needs the handle, so it must come before Reset.
  Terminate();
  process_.Reset();
  pid_ = 0;
}

// A wait of 0 ms only polls: a process handle is signalled once the process has ended, so a
// timeout means it still runs.
bool Process::IsRunning() const { return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

DWORD Process::WaitForExit(Millis timeout) {
  if (!process_) throw DriverError("WaitForExit: no program was started");
  if (WaitForSingleObject(process_.Get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    throw DriverError("program " + std::to_string(pid_) + " still runs after " + std::to_string(timeout.count()) +
                      " ms");
  DWORD code = 0;
  // The exit code can still be read after the program has ended because the handle is open.
  GetExitCodeProcess(process_.Get(), &code);
  return code;
}

void Process::Terminate(UINT exitCode) {
  if (!IsRunning()) return;
  TerminateProcess(process_.Get(), exitCode);
  // TerminateProcess returns before the process is gone, so this waits for the end, but at most 5
  // seconds.
  WaitForSingleObject(process_.Get(), 5000);
}

void Process::Release() {
  process_.Reset();
  pid_ = 0;
}

namespace {

// Wine's own exports for its drive mapping; absent on Windows.
using ToDos = wchar_t* (*)(const char*);
using ToUnix = char* (*)(const wchar_t*);

// Returns null when the export is missing, which is how the callers tell that they are not under
// Wine.
template <class F>
F WineExport(const char* name) {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  return kernel ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(kernel, name))) : nullptr;
}

}  // namespace

std::wstring WindowsPathOf(const std::string& unixPath) {
  if (auto toDos = WineExport<ToDos>("wine_get_dos_file_name")) {
    if (wchar_t* dos = toDos(unixPath.c_str())) {
      std::wstring out(dos);
      // Wine allocates the result on the process heap and leaves it to the caller to free, so it
      // is copied first.
      HeapFree(GetProcessHeap(), 0, dos);
      return out;
    }
    throw DriverError("Wine cannot map " + unixPath + " to a Windows path");
  }
  // Not under Wine: the path is taken to be a Windows path already.
  std::wstring out = Wide(unixPath);
  for (auto& c : out)
    if (c == L'/') c = L'\\';
  return out;
}

std::string UnixPathOf(const std::wstring& windowsPath) {
  if (auto toUnix = WineExport<ToUnix>("wine_get_unix_file_name")) {
    if (char* unix = toUnix(windowsPath.c_str())) {
      std::string out(unix);
      HeapFree(GetProcessHeap(), 0, unix);
      return out;
    }
  }
  // Reached both without Wine's export and when Wine finds no mapping.
  throw DriverError("no Linux path for " + Utf8(windowsPath) + " (not running under Wine?)");
}

std::wstring EnvironmentPath(const char* name) {
  std::wstring wideName = Wide(name);
  DWORD n = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (n == 0) throw DriverError(std::string("the environment variable ") + name + " is not set");
  std::wstring value(n, L'\0');
  // The first call counts the terminator and this one does not: "/work/x" gives n = 8, then a
  // resize to 7.
  value.resize(GetEnvironmentVariableW(wideName.c_str(), value.data(), n));
  // A Linux path (the build passes those) is mapped; a Windows path is taken as it is.
  return !value.empty() && value[0] == L'/' ? WindowsPathOf(Utf8(value)) : value;
}

std::wstring BuildFolder() { return EnvironmentPath("KESTRIX_E2E_BUILD"); }

std::wstring AppFolder() { return BuildFolder() + L"\\app"; }

}  // namespace e2e
