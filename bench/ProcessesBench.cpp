// The process manager's list: the time to build its rows with 150 and 400 processes,
// on the fake machine and on this Linux machine (waiting children added to reach the
// count), and the whole `kestrix-cli processes` run beside `ps -e -o
// pid,user,rss,ni,comm,args` listing the same processes in the same run.
//
// usage: bench_processes [SOURCE_DIR [KESTRIX_CLI]]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Sleepers.h"
#include "platform/fake/FakePlatform.h"
#include "processes/engine/ModPowerRemoval.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <class F>
double MedianMs(int runs, F&& run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return Median(times);
}

extern "C" char** environ;

// A program started directly (no shell), its output thrown away, waited for.
void Run(std::vector<std::string> words) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (std::string& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ) == 0) waitpid(child, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
}

void RunPs() { Run({"ps", "-e", "-o", "pid,user,rss,ni,comm,args"}); }

std::string SampleBytes(const char* sourceDir) {
  std::ifstream in(std::string(sourceDir) + "/tests/fixtures/VersionSample.exe", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double FakeMs(size_t count, const std::string& sample) {
  platform::fake::FakePlatform fake;
  for (size_t i = 0; i < count; ++i) {
    // About one executable for three processes, as on a desktop.
    const std::string path = "C:\\Program Files\\App" + std::to_string(i / 3) + "\\app.exe";
    if (!fake.files().Exists(path)) (void)fake.fakeFiles().AddFile(path, sample);
    platform::fake::FakeProcesses::Options options;
    options.ownerId = "S-1-5-21-1";
    fake.fakeProcesses().Start(path, options);
  }
  fake.fakeProcesses().SetAccount("S-1-5-21-1", {"HOST", "user"});
  return MedianMs(9, [&] {
    if (processes::ListProcessRows(fake).size() != count) std::fprintf(stderr, "fake: rows missing\n");
  });
}

}  // namespace

int main(int argc, char** argv) {
  const char* sourceDir = argc > 1 ? argv[1] : KESTRIX_SOURCE_DIR;
  const std::string cli = argc > 2 ? argv[2] : "";
  const std::string sample = SampleBytes(sourceDir);
  auto native = platform::CreateNativePlatform();
  std::printf("%-10s %9s %9s %9s %9s %8s %8s\n", "processes", "fake ms", "list ms", "cli ms", "ps ms", "list/ps",
              "cli/ps");
  for (size_t target : {size_t{150}, size_t{400}}) {
    const size_t running = bench::RunningProcesses();
    std::vector<pid_t> children = bench::StartSleepers(target > running ? target - running : 0);
    usleep(300000);
    size_t rows = 0;
    const double linuxMs = MedianMs(9, [&] { rows = processes::ListProcessRows(*native).size(); });
    const double cliMs = cli.empty() ? 0.0 : MedianMs(9, [&] { Run({cli, "processes"}); });
    const double psMs = MedianMs(9, RunPs);
    std::printf("%-10zu %9.2f %9.2f %9.2f %9.2f %8.2f %8.2f   (%zu rows of %zu processes)\n", target,
                FakeMs(target, sample), linuxMs, cliMs, psMs, linuxMs / psMs, cliMs / psMs, rows,
                bench::RunningProcesses());
    bench::EndAll(children);
  }
  return 0;
}
