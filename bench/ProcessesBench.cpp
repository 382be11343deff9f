// The process manager's list: the time to build its rows with 150 and 400 processes,
// on the fake machine and on this Linux machine (waiting children added to reach the
// count), beside `ps -e -o pid,user,rss,ni,comm,args` listing the same processes in
// the same run.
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

// ps started directly (no shell), its output thrown away, waited for.
void RunPs() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* args[] = {const_cast<char*>("ps"), const_cast<char*>("-e"), const_cast<char*>("-o"),
                  const_cast<char*>("pid,user,rss,ni,comm,args"), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "ps", &actions, nullptr, args, environ) == 0) waitpid(child, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
}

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
  const std::string sample = SampleBytes(sourceDir);
  auto native = platform::CreateNativePlatform();
  std::printf("%-10s %12s %14s %12s %8s\n", "processes", "fake ms", "this Linux ms", "ps ms", "ratio");
  for (size_t target : {size_t{150}, size_t{400}}) {
    const size_t running = bench::RunningProcesses();
    std::vector<pid_t> children = bench::StartSleepers(target > running ? target - running : 0);
    usleep(300000);
    size_t rows = 0;
    const double linuxMs = MedianMs(9, [&] { rows = processes::ListProcessRows(*native).size(); });
    const double psMs = MedianMs(9, RunPs);
    std::printf("%-10zu %12.2f %14.2f %12.2f %8.2f   (%zu rows of %zu processes)\n", target, FakeMs(target, sample),
                linuxMs, psMs, linuxMs / psMs, rows, bench::RunningProcesses());
    bench::EndAll(children);
  }
  return 0;
}
