// The watch's cost on Windows (run under Wine): CPU per watch pass with 150 and 400
// processes, waiting copies of this program added, ours and, under Wine, the
// wineserver's, which makes the process snapshots.
#include <windows.h>

#include <tlhelp32.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../QuietHost.h"
#include "platform/Platform.h"
#include "protection/engine/ProcessWatch.h"

namespace {

double ThreadCpuSeconds() {
  FILETIME created{}, exited{}, kernel{}, user{};
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ticks = [](FILETIME t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

size_t RunningProcesses() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  size_t count = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) ++count;
  CloseHandle(snapshot);
  return count;
}

std::string ReadText(const std::wstring& path) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Under Wine, the /proc stat file of this prefix's wineserver, read through Wine's
/// drive Z: (the Linux root); empty elsewhere.
std::wstring WineserverStat() {
  wchar_t prefix[1024] = {};
  if (GetEnvironmentVariableW(L"WINEPREFIX", prefix, 1024) == 0) return {};
  std::string wanted = "WINEPREFIX=";
  for (const wchar_t* c = prefix; *c != 0; ++c) wanted += static_cast<char>(*c);
  WIN32_FIND_DATAW item{};
  const HANDLE find = FindFirstFileW(L"Z:\\proc\\*", &item);
  if (find == INVALID_HANDLE_VALUE) return {};
  std::wstring found;
  do {
    if (item.cFileName[0] < L'0' || item.cFileName[0] > L'9') continue;
    const std::wstring folder = std::wstring(L"Z:\\proc\\") + item.cFileName;
    // "wineserver" or "wineserver64".
    if (ReadText(folder + L"\\comm").rfind("wineserver", 0) != 0) continue;
    const std::string environment = ReadText(folder + L"\\environ");
    if (environment.find(wanted + '\0') != std::string::npos || environment.find(wanted + "/\0") != std::string::npos) {
      found = folder + L"\\stat";
      break;
    }
  } while (FindNextFileW(find, &item));
  FindClose(find);
  return found;
}

/// The CPU seconds a Linux process has used, from its /proc stat (utime and stime).
double LinuxCpuSeconds(const std::wstring& statPath) {
  const std::string stat = ReadText(statPath);
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  unsigned long long utime = 0, stime = 0;
  if (std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) !=
      2)
    return 0;
  return static_cast<double>(utime + stime) / 100.0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wcscmp(argv[1], L"--wait") == 0) {
    Sleep(600000);
    return 0;
  }
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  auto native = platform::CreateNativePlatform();
  signatures::ModSignature none(native->files(), native->system(), "C:\\nonexistent\\Signature.ZEQGuard");
  const std::wstring server = WineserverStat();
  std::vector<PROCESS_INFORMATION> children;
  // Wine's own processes alone, then with waiting copies added.
  for (size_t count : {0u, 150u, 400u}) {
    while (RunningProcesses() < count) {
      std::wstring line = L"\"" + std::wstring(self) + L"\" --wait";
      STARTUPINFOW startup{};
      startup.cb = sizeof startup;
      PROCESS_INFORMATION child{};
      if (!CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
        std::printf("cannot start more processes (%zu running)\n", RunningProcesses());
        break;
      }
      children.push_back(child);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));

    bench::QuietHost host;
    protection::ThreatResponse response(*native, none, host);
    protection::ProcessWatch watch(*native, host, response);
    watch.Reset();
    watch.WatchProcesses();
    constexpr int kPasses = 100;
    const double serverStart = server.empty() ? 0 : LinuxCpuSeconds(server);
    double ours = 0;
    double wall = 0;
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < kPasses; ++i) {
      next += std::chrono::milliseconds(100);
      std::this_thread::sleep_until(next);
      const double start = ThreadCpuSeconds();
      const auto began = std::chrono::steady_clock::now();
      watch.WatchProcesses();
      wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      ours += ThreadCpuSeconds() - start;
    }
    const double serverCpu = server.empty() ? 0 : LinuxCpuSeconds(server) - serverStart;
    std::printf("wine   %3zu processes: %8.1f us CPU per watch pass (%.2f %% of a core at 100 ms ticks)",
                RunningProcesses(), ours / kPasses * 1e6, ours / kPasses / 0.1 * 100);
    if (server.empty()) {
      std::printf(", wineserver not measured");
    } else {
      std::printf(", wineserver %.1f us per pass (%.2f %%)", serverCpu / kPasses * 1e6,
                  serverCpu / kPasses / 0.1 * 100);
    }
    std::printf("; %.1f us wall per pass; %d examinations\n", wall / kPasses * 1e6, host.examined.load());
    // The system's process walk alone, for comparison: the pass's floor.
    const double walkStart = ThreadCpuSeconds();
    const auto walkBegan = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) (void)RunningProcesses();
    std::printf("       the process walk alone: %.1f us CPU, %.1f us wall\n",
                (ThreadCpuSeconds() - walkStart) / 10 * 1e6,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - walkBegan).count() / 10 * 1e6);
    std::fflush(stdout);
  }
  for (PROCESS_INFORMATION& child : children) {
    TerminateProcess(child.hProcess, 0);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
  }
  return 0;
}
