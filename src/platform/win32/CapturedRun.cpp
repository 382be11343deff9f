// A console program run with its standard output into a pipe: no window, the pipe
// drained while it runs, a bounded wait, and the program's job ended with it.
#include <algorithm>
#include <string>

#include "base/win32/OwnedHandle.h"
#include "platform/win32/Shell.h"
#include "platform/win32/WidePath.h"

#include <windows.h>

namespace platform::win32 {
namespace {

bool IsFullProgramPath(std::string_view path) {
  if (path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
    return true;
  return path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
}

// Moves what the pipe holds now into `output`; false once the pipe is broken (every
// writer has closed its end).
bool DrainAvailable(HANDLE pipe, size_t keepBytes, CapturedOutput& output) {
  char buffer[4096];
  // Bounded, so that a program that writes without pause cannot hold the wait past its deadline.
  for (int chunk = 0; chunk < 256; ++chunk) {
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
    if (available == 0) return true;
    DWORD got = 0;
    if (!ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr)) return false;
    const size_t room = keepBytes - std::min(keepBytes, output.bytes.size());
    output.bytes.append(buffer, std::min<size_t>(room, got));
    if (got > room) output.cut = true;
  }
  return true;
}

}  // namespace

base::Expected<CapturedOutput> Shell::RunCaptured(std::string_view program, std::string_view arguments,
                                                  size_t keepBytes, uint32_t timeoutMs) {
  if (!IsFullProgramPath(program)) return base::Error::Runtime(base::errc::BadFileNameOrNumber);
  auto path = ToWidePath(program);
  if (!path) return path.error();

  // Only the write end may be inherited: a read end in the child would keep the pipe
  // open after the child's own output ended.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return FromWin32Error(GetLastError());
  base::win32::OwnedHandle reader(readEnd);
  base::win32::OwnedHandle writer(writeEnd);
  if (!SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0)) return FromWin32Error(GetLastError());

  // Whatever the program starts joins its job, and the job's processes end when its
  // last handle (ours) closes: nothing the listing started outlives the run.
  base::win32::OwnedHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return FromWin32Error(GetLastError());
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
    return FromWin32Error(GetLastError());

  std::wstring commandLine = L"\"" + ToWide(program) + L"\"";
  if (!arguments.empty()) commandLine += L" " + ToWide(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  // Suspended until it is in the job, so that nothing it starts can escape it.
  if (!CreateProcessW(path->c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                      nullptr, nullptr, &startup, &info))
    return FromWin32Error(GetLastError(), *path);
  base::win32::OwnedHandle thread(info.hThread);
  base::win32::OwnedHandle process(info.hProcess);
  // Windows before 8 puts no job inside another: run by ourselves in one that refuses
  // ours, the program alone can be ended (the deadline still holds).
  if (!AssignProcessToJobObject(job.Get(), info.hProcess)) job.Reset();
  ResumeThread(info.hThread);
  // Ours is closed at once, so the pipe breaks when the last copy in the job's
  // processes goes.
  writer.Reset();

  CapturedOutput output;
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  const auto left = [deadline]() -> DWORD {
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, INFINITE - 1));
  };
  // The output is whole only once the pipe breaks: a program that has ended may have
  // left its output end to a process it started, which can still be writing.
  bool open = true;
  while (open && left() > 0) {
    if (!DrainAvailable(readEnd, keepBytes, output)) {
      open = false;
      break;
    }
    Sleep(std::min<DWORD>(left(), 10));
  }
  if (open) open = DrainAvailable(readEnd, keepBytes, output);
  // A program may close its output and run on.
  const bool exited = !open && WaitForSingleObject(info.hProcess, left()) == WAIT_OBJECT_0;
  output.timedOut = !exited;
  // On time or not, what is left of the job goes now.
  if (job)
    TerminateJobObject(job.Get(), 1);
  else if (!exited)
    TerminateProcess(info.hProcess, 1);
  WaitForSingleObject(info.hProcess, 5000);
  return output;
}

}  // namespace platform::win32
