// The watch's cost on Windows (run under Wine): CPU per watch pass with 150 and 400
// processes, waiting copies of this program added, ours and, under Wine, the
// wineserver's, which makes the process snapshots; the cost of each way of listing the
// processes; and, from a burst of 40 copies started at once, the time to the last
// one's examination and how long each was held (suspended while checked).
#include <windows.h>

#include <tlhelp32.h>

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../BurstReport.h"
#include "../QuietHost.h"
#include "platform/Platform.h"
#include "protection/engine/ProcessWatch.h"
#include "signatures/engine/ModSignature.h"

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

using Clock = std::chrono::steady_clock;

/// The burst's own program: runs `seconds`, then writes the longest time it went
/// without being scheduled (beyond its 1 ms sleeps), in microseconds, to `file`.
int HoldAndReport(const wchar_t* file, double seconds) {
  const auto start = Clock::now();
  auto last = start;
  Clock::duration longest{};
  while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
    Sleep(1);
    const auto now = Clock::now();
    longest = std::max(longest, now - last - std::chrono::milliseconds(1));
    last = now;
  }
  std::ofstream(std::filesystem::path(file))
      << std::chrono::duration_cast<std::chrono::microseconds>(longest).count() << "\n";
  return 0;
}

double MicrosPer(int runs, const std::function<void()>& call) {
  const auto began = Clock::now();
  for (int i = 0; i < runs; ++i) call();
  return std::chrono::duration<double, std::micro>(Clock::now() - began).count() / runs;
}

/// Where the time of a process listing goes: each way of listing, timed alone.
void ListingCosts() {
  const auto ntQuery = reinterpret_cast<NTSTATUS(NTAPI*)(ULONG, void*, ULONG, ULONG*)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  std::vector<char> buffer(8 << 20);
  ULONG length = 0;
  const double toolhelp = MicrosPer(10, [] { (void)RunningProcesses(); });
  const double threads = MicrosPer(10, [] {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot != INVALID_HANDLE_VALUE) CloseHandle(snapshot);
  });
  const double system = MicrosPer(
      10, [&] { (void)ntQuery(SystemProcessInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &length); });
  const double sizeOnly = MicrosPer(10, [&] { (void)ntQuery(SystemProcessInformation, nullptr, 0, &length); });
  const double enumerated = MicrosPer(10, [] {
    std::vector<DWORD> ids(8192);
    DWORD written = 0;
    (void)EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &written);
  });
  std::printf(
      "       listing alone, wall: Toolhelp processes %.0f us, Toolhelp threads %.0f us, "
      "NtQuerySystemInformation(SystemProcessInformation) %.0f us (its size alone %.0f us), EnumProcesses %.0f us\n",
      toolhelp, threads, system, sizeOnly, enumerated);
}

/// Starts `count` programs at once (copies of this one, each of its own name) while the
/// watch ticks every 100 ms, and reports when each was examined and how long it was held.
void Burst(platform::Platform& native, const std::wstring& self, size_t count) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path folder =
      std::filesystem::path(temp) / (L"kx-watch-burst-" + std::to_wstring(GetCurrentProcessId()));
  std::filesystem::create_directories(folder / "app");
  native.system().SetApplicationFolder((folder / "app").string());
  // One record that matches nothing: each examination shows its path once.
  signatures::ModSignature store(native.files(), native.system(), (folder / "app" / "Signature.ZEQGuard").string());
  if (!store.AppendSignature("Bench.Kx.None", "", "0") || !store.LoadSignatures()) {
    std::printf("burst: no signature store\n");
    return;
  }
  bench::QuietHost host;
  std::vector<std::wstring> programs;
  for (size_t i = 0; i < count; ++i) {
    host.burstNames.push_back("kx-burst" + std::to_string(i) + ".exe");
    programs.push_back((folder / host.burstNames.back()).wstring());
    // Copies: Wine names each process of a file after the file's first name, so that
    // links would all show as this program.
    CopyFileW(self.c_str(), programs.back().c_str(), FALSE);
  }
  protection::ThreatResponse response(native, store, host);
  protection::ProcessWatch watch(native, host, response);
  watch.Reset();
  watch.WatchProcesses();
  std::atomic<bool> stop{false};
  std::thread ticks([&] {
    auto next = Clock::now();
    while (!stop) {
      next += std::chrono::milliseconds(100);
      std::this_thread::sleep_until(next);
      watch.WatchProcesses();
      next = std::max(next, Clock::now());
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  bench::BurstTimes times;
  std::vector<PROCESS_INFORMATION> children;
  times.begun = Clock::now();
  for (size_t i = 0; i < count; ++i) {
    const std::wstring report = (folder / (L"hold" + std::to_wstring(i))).wstring();
    std::wstring line = L"\"" + programs[i] + L"\" --hold \"" + report + L"\" 4";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (CreateProcessW(programs[i].c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &child)) {
      children.push_back(child);
    }
    times.started.push_back(Clock::now());
  }
  while (host.BurstExaminedCount() < count && Clock::now() - times.begun < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stop = true;
  ticks.join();
  for (PROCESS_INFORMATION& child : children) {
    WaitForSingleObject(child.hProcess, 30000);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
  }
  times.examined = host.BurstExamined();
  for (size_t i = 0; i < count; ++i) {
    std::ifstream in(folder / (L"hold" + std::to_wstring(i)));
    double micros = 0;
    times.stalls.push_back(in >> micros ? std::optional<double>(micros) : std::nullopt);
  }
  bench::PrintBurst(times, "held while checked, and the machine's scheduling");
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 1 && std::wcscmp(argv[1], L"--wait") == 0) {
    Sleep(600000);
    return 0;
  }
  if (argc > 3 && std::wcscmp(argv[1], L"--hold") == 0) return HoldAndReport(argv[2], _wtof(argv[3]));
  const bool burstOnly = argc > 1 && std::wcscmp(argv[1], L"--burst") == 0;
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  auto native = platform::CreateNativePlatform();
  signatures::ModSignature none(native->files(), native->system(), "C:\\nonexistent\\Signature.ZEQGuard");
  const std::wstring server = WineserverStat();
  std::vector<PROCESS_INFORMATION> children;
  if (burstOnly) {
    Burst(*native, self, 40);
    return 0;
  }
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
    ListingCosts();
    std::fflush(stdout);
    // The burst beside Wine's own processes and at 150.
    if (count != 400) Burst(*native, self, 40);
  }
  for (PROCESS_INFORMATION& child : children) {
    TerminateProcess(child.hProcess, 0);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
  }
  return 0;
}
