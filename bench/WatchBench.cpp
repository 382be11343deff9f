// Real-time protection's cost and reaction: CPU per watch pass with 150 and 400
// processes (the fake machine, and this Linux machine with waiting children added),
// and the time from a listed program's start to its end under `kestrix-cli watch`'s
// engines (200 runs, 95th percentile).
#include <signal.h>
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

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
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
