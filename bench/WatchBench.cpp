// Real-time protection's cost and reaction: CPU per watch pass with 150 and 400
// processes (the fake machine, and this Linux machine with waiting children added),
// the time from the start of a burst of 40 programs to the last one's examination
// (and the longest stall each of them saw meanwhile), and the time from a listed
// program's start to its end under `kestrix-cli watch`'s engines (200 runs, 95th
// percentile).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BurstReport.h"
#include "QuietHost.h"
#include "Sleepers.h"
#include "platform/fake/FakePlatform.h"
#include "protection/engine/ProcessWatch.h"
#include "signatures/engine/Fingerprint.h"

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct PassCost {
  /// CPU seconds per pass that found no new process: the watch's own cost.
  double quiet = 0;
  /// CPU seconds per pass over all passes, with the examinations of processes that
  /// other users of the machine started meanwhile.
  double overall = 0;
  int examining = 0;
};

/// The CPU cost of watch passes `tick` apart (none: back to back).
PassCost CpuPerPass(platform::Platform& platform, const signatures::ModSignature& store, int passes,
                    std::chrono::milliseconds tick = std::chrono::milliseconds(0)) {
  bench::QuietHost host;
  protection::ThreatResponse response(platform, store, host);
  protection::ProcessWatch watch(platform, host, response);
  watch.Reset();
  watch.WatchProcesses();
  PassCost cost;
  double quietTotal = 0;
  auto next = Clock::now();
  for (int i = 0; i < passes; ++i) {
    next += tick;
    std::this_thread::sleep_until(next);
    const int examinedBefore = host.examined;
    const double start = ThreadCpuSeconds();
    watch.WatchProcesses();
    const double spent = ThreadCpuSeconds() - start;
    cost.overall += spent;
    if (host.examined == examinedBefore) {
      quietTotal += spent;
    } else {
      ++cost.examining;
    }
  }
  cost.overall /= passes;
  cost.quiet = passes > cost.examining ? quietTotal / (passes - cost.examining) : 0;
  return cost;
}

/// The burst's own program: runs `seconds`, then writes the longest time it went
/// without being scheduled (beyond its 1 ms sleeps), in microseconds, to `file`.
int HoldAndReport(const char* file, double seconds) {
  const auto start = Clock::now();
  auto last = start;
  Clock::duration longest{};
  while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto now = Clock::now();
    longest = std::max(longest, now - last - std::chrono::milliseconds(1));
    last = now;
  }
  std::ofstream(file) << std::chrono::duration_cast<std::chrono::microseconds>(longest).count() << "\n";
  return 0;
}

/// Starts `count` programs at once (copies of this one, each of its own name) while the
/// watch ticks every 100 ms, and reports when each was examined and how long it was held.
void Burst(platform::Platform& native, size_t count) {
  const auto folder = std::filesystem::temp_directory_path() / ("kx-watch-burst-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "app");
  native.system().SetApplicationFolder((folder / "app").string());
  // One record that matches nothing: each examination shows its path once.
  signatures::ModSignature store(native.files(), native.system(), (folder / "app/Signature.ZEQGuard").string());
  if (!store.AppendSignature("Bench.Kx.None", "", "0") || !store.LoadSignatures()) return;
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  bench::QuietHost host;
  std::vector<std::string> programs;
  for (size_t i = 0; i < count; ++i) {
    host.burstNames.push_back("kx-burst" + std::to_string(i));
    programs.push_back((folder / host.burstNames.back()).string());
    // Copies: a link would be the same file, and an exec of the file a process runs
    // already is no new program to the watch's walk.
    std::filesystem::copy_file(self, programs.back());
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
  std::vector<pid_t> children;
  times.begun = Clock::now();
  for (size_t i = 0; i < count; ++i) {
    const std::string report = (folder / ("hold" + std::to_string(i))).string();
    // posix_spawn: a fork of this threaded program would copy its whole address space
    // for each child and spread the burst out.
    char* arguments[] = {programs[i].data(), const_cast<char*>("--hold"), const_cast<char*>(report.c_str()),
                         const_cast<char*>("3"), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, programs[i].c_str(), nullptr, nullptr, arguments, environ) != 0) child = 0;
    children.push_back(child);
    times.started.push_back(Clock::now());
  }
  while (host.BurstExaminedCount() < count && Clock::now() - times.begun < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stop = true;
  ticks.join();
  for (pid_t child : children) {
    if (child > 0) waitpid(child, nullptr, 0);
  }
  times.examined = host.BurstExamined();
  for (size_t i = 0; i < count; ++i) {
    std::ifstream in(folder / ("hold" + std::to_string(i)));
    double micros = 0;
    times.stalls.push_back(in >> micros ? std::optional<double>(micros) : std::nullopt);
  }
  bench::PrintBurst(times, "nothing is stopped on Linux: this is the machine's scheduling");
  std::filesystem::remove_all(folder);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::string(argv[1]) == "--hold") return HoldAndReport(argv[2], std::stod(argv[3]));
  if (argc > 1 && std::string(argv[1]) == "--burst") {
    Burst(*platform::CreateNativePlatform(), 40);
    return 0;
  }
  const std::string target = argc > 1 ? argv[1] : "";
  const int runs = argc > 2 ? std::stoi(argv[2]) : 200;

  // The fake machine.
  for (size_t count : {150u, 400u}) {
    platform::fake::FakePlatform fake;
    for (size_t i = 0; i < count; ++i) fake.fakeProcesses().Start("C:\\Apps\\program" + std::to_string(i) + ".exe");
    signatures::ModSignature store(fake.files(), fake.system(), "C:\\Kestrix\\Signature.ZEQGuard");
    std::printf("fake   %3zu processes: %8.1f us CPU per watch pass\n", count,
                CpuPerPass(fake, store, 2000).quiet * 1e6);
  }

  // This machine, with waiting children added up to the count, at real 100 ms ticks
  // once the children are no longer new (the watch reads a young process more often).
  auto native = platform::CreateNativePlatform();
  signatures::ModSignature none(native->files(), native->system(), "/nonexistent/Signature.ZEQGuard");
  for (size_t count : {150u, 400u}) {
    const size_t running = bench::RunningProcesses();
    std::vector<pid_t> children = bench::StartSleepers(count > running ? count - running : 0);
    std::this_thread::sleep_for(std::chrono::seconds(6));
    const PassCost cost = CpuPerPass(*native, none, 100, std::chrono::milliseconds(100));
    std::printf(
        "posix  %3zu processes: %8.1f us CPU per watch pass, %.2f %% of a core at 100 ms ticks; "
        "%d of 100 passes examined processes started meanwhile, %.2f %% with them\n",
        bench::RunningProcesses(), cost.quiet * 1e6, cost.quiet / 0.1 * 100, cost.examining, cost.overall / 0.1 * 100);
    bench::EndAll(children);
  }

  Burst(*native, 40);

  if (target.empty()) {
    std::printf("latency: skipped (give the guard target program as the first argument)\n");
    return 0;
  }
  // Latency: a listed program of unique content, started while the watch runs.
  const auto folder = std::filesystem::temp_directory_path() / ("kx-watch-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "app");
  std::string bytes = ReadBytes(target);
  const size_t stamp = bytes.find("KX-GUARD-STAMP-1");
  if (stamp == std::string::npos || stamp > 15000) {
    std::printf("latency: the guard target has no stamp area in reach of the fingerprint\n");
    return 1;
  }
  std::random_device random;
  for (size_t i = stamp + 16; i < std::min(bytes.size(), stamp + 16 + 8000); ++i)
    bytes[i] = static_cast<char>(random());
  const std::string fingerprint = signatures::FingerprintOfHead(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  native->system().SetApplicationFolder((folder / "app").string());
  signatures::ModSignature store(native->files(), native->system(), (folder / "app/Signature.ZEQGuard").string());
  if (!store.AppendSignature("Bench.Kx.Guard", "", fingerprint) || !store.LoadSignatures()) return 1;

  bench::QuietHost host;
  protection::ThreatResponse response(*native, store, host);
  protection::ProcessWatch watch(*native, host, response);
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
  std::vector<double> latencies;
  for (int run = 0; run < runs; ++run) {
    const std::string path = (folder / ("kxbench" + std::to_string(run) + ".run")).string();
    {
      std::ofstream out(path, std::ios::binary);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
      execl(path.c_str(), path.c_str(), "30", static_cast<char*>(nullptr));
      _exit(127);
    }
    waitpid(child, nullptr, 0);
    latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    // Starts fall on every phase of the tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(37 + run % 50));
  }
  stop = true;
  ticks.join();
  std::sort(latencies.begin(), latencies.end());
  const auto at = [&](double q) { return latencies[std::min(latencies.size() - 1, size_t(q * latencies.size()))]; };
  std::printf("latency start to end, %zu runs: median %.0f ms, 95th percentile %.0f ms, max %.0f ms (%d handled)\n",
              latencies.size(), at(0.5), at(0.95), latencies.back(), host.handled.load());
  std::filesystem::remove_all(folder);
  return 0;
}
