// The Linux guard's cost and reaction (root only): the median time of an exec of a
// small clean program with the guard off and on (2,000 each), the first exec of unseen
// 1 MiB programs, an open-heavy workload (every file under /usr/lib read three times with
// the guard, then once without it), and the time from a listed program's exec to its refusal.
//
// The guard runs in this process, as `kestrix-cli watch` runs it, and marks only what
// the bench uses, so that the other users of the machine are not slowed: a tmpfs for
// the programs, and a bind mount of /usr/lib whose mount mark covers only the reads made
// through it. The programs' libraries live elsewhere: the bench's figures are those of
// libraries the guard already found clean (which it remembers after their first open).
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "protection/engine/BlockingGuard.h"
#include "protection/engine/ListedThreats.h"
#include "signatures/engine/Fingerprint.h"
#include "signatures/engine/ModSignature.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))];
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteProgram(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  fs::permissions(path, fs::perms::owner_all);
}

/// The guard target with random bytes in its stamp area, padded to `size` bytes.
std::string UniqueProgram(const std::string& target, std::mt19937& random, size_t size = 0) {
  std::string bytes = ReadBytes(target);
  const size_t stamp = bytes.find("KX-GUARD-STAMP-1");
  if (stamp == std::string::npos) return {};
  for (size_t i = stamp + 16; i < std::min(bytes.size(), stamp + 16 + 8000); ++i)
    bytes[i] = static_cast<char>(random());
  if (bytes.size() < size) bytes.resize(size, '\0');
  return bytes;
}

/// One exec of `path` in a child that is waited for: the milliseconds from the fork to
/// the child's end, and the exec's errno (0 when it ran).
std::pair<double, int> TimedExec(const std::string& path) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return {0, errno};
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl(path.c_str(), path.c_str(), "0", static_cast<char*>(nullptr));
    const int err = errno;
    (void)!write(report[1], &err, sizeof err);
    _exit(127);
  }
  close(report[1]);
  int err = 0;
  if (read(report[0], &err, sizeof err) != static_cast<ssize_t>(sizeof err)) err = 0;
  close(report[0]);
  waitpid(child, nullptr, 0);
  return {Milliseconds(Clock::now() - start), err};
}

/// Reads the first `limit` bytes of every regular file under `root` in a child (the
/// guard lets this process's own reads go unjudged); seconds taken, and the files read.
std::pair<double, long> ReadTree(const std::string& root, size_t limit) {
  int report[2];
  if (pipe(report) != 0) return {0, 0};
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    long files = 0;
    std::vector<char> buffer(limit);
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
      const int fd = open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) continue;
      (void)!read(fd, buffer.data(), buffer.size());
      close(fd);
      ++files;
    }
    (void)!write(report[1], &files, sizeof files);
    _exit(0);
  }
  close(report[1]);
  long files = 0;
  (void)!read(report[0], &files, sizeof files);
  close(report[0]);
  waitpid(child, nullptr, 0);
  return {std::chrono::duration<double>(Clock::now() - start).count(), files};
}

/// The bench's mounts: a tmpfs for programs and a bind mount of /usr/lib.
class Mounts {
 public:
  Mounts() {
    base_ = fs::temp_directory_path() / ("kx-guard-bench-" + std::to_string(getpid()));
    fs::create_directories(base_ / "programs");
    fs::create_directories(base_ / "usrlib");
    fs::create_directories(base_ / "app");
    programsMounted_ = mount("kx-guard-bench", (base_ / "programs").c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                             "size=512m,mode=0755") == 0;
    libMounted_ = mount("/usr/lib", (base_ / "usrlib").c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0;
  }
  ~Mounts() {
    if (programsMounted_) umount2((base_ / "programs").c_str(), MNT_DETACH);
    if (libMounted_) umount2((base_ / "usrlib").c_str(), MNT_DETACH);
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }
  bool ok() const { return programsMounted_ && libMounted_; }
  std::string Programs() const { return (base_ / "programs").string(); }
  std::string UsrLib() const { return (base_ / "usrlib").string(); }
  std::string App() const { return (base_ / "app").string(); }

 private:
  fs::path base_;
  bool programsMounted_ = false;
  bool libMounted_ = false;
};

/// The guard as watch runs it, over the bench's mounts, with `listed` as the threats.
std::unique_ptr<protection::BlockingGuard> StartGuard(platform::Platform& native, const Mounts& mounts,
                                                      std::shared_ptr<const protection::ListedThreats> listed) {
  auto kernel = native.OpenExecGuard();
  if (!kernel) {
    std::printf("guard: cannot start (%s)\n", kernel.error().text.c_str());
    return nullptr;
  }
  auto guard = std::make_unique<protection::BlockingGuard>(std::move(*kernel), native.processes().CurrentProcessId());
  guard->SetListed(std::move(listed));
  guard->Start();
  for (const std::string& path : {mounts.Programs(), mounts.UsrLib()}) {
    if (auto marked = guard->Guard(path, platform::GuardScope::Mount); !marked) {
      std::printf("guard: cannot mark %s (%s)\n", path.c_str(), marked.error().text.c_str());
      return nullptr;
    }
  }
  return guard;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string target = argc > 1 ? argv[1] : "";
  const int execs = argc > 2 ? std::stoi(argv[2]) : 2000;
  const size_t readLimit = argc > 3 ? static_cast<size_t>(std::stoul(argv[3])) : 65536;
  if (target.empty()) {
    std::printf("usage: bench_guard GUARD_TARGET [EXECS] [BYTES_PER_FILE]\n");
    return 2;
  }
  if (geteuid() != 0) {
    std::printf("skipped: the guard needs root\n");
    return 0;
  }
  Mounts mounts;
  if (!mounts.ok()) {
    std::printf("skipped: cannot mount the bench's tmpfs and bind mount\n");
    return 0;
  }
  auto native = platform::CreateNativePlatform();
  std::mt19937 random(std::random_device{}());

  // The list: one threat, the program of the latency runs.
  const std::string threatBytes = UniqueProgram(target, random);
  if (threatBytes.empty()) {
    std::printf("the guard target has no stamp area\n");
    return 1;
  }
  auto store = std::make_shared<signatures::ModSignature>(native->files(), native->system(),
                                                          mounts.App() + "/Signature.ZEQGuard");
  if (!store->AppendSignature("Bench.Kx.Guard", "",
                              signatures::FingerprintOfHead(std::span<const uint8_t>(
                                  reinterpret_cast<const uint8_t*>(threatBytes.data()), threatBytes.size())))) {
    return 1;
  }
  auto listed = std::make_shared<protection::ListedThreats>(store);

  const std::string small = mounts.Programs() + "/small";
  WriteProgram(small, UniqueProgram(target, random));
  std::printf("small program: %ju bytes\n", static_cast<uintmax_t>(fs::file_size(small)));

  // 1. Execs of a small clean program, in alternating blocks so that the machine's
  // other work weighs on both alike.
  std::vector<double> off, on;
  // This process's CPU: its forks alone without the guard, its forks and the guard's
  // threads with it.
  double cpuOff = 0, cpuOn = 0;
  constexpr int kBlocks = 4;
  for (int block = 0; block < kBlocks; ++block) {
    double cpu = CpuSeconds();
    for (int i = 0; i < execs / kBlocks; ++i) off.push_back(TimedExec(small).first);
    cpuOff += CpuSeconds() - cpu;
    auto guard = StartGuard(*native, mounts, listed);
    if (!guard) return 1;
    cpu = CpuSeconds();
    for (int i = 0; i < execs / kBlocks; ++i) on.push_back(TimedExec(small).first);
    cpuOn += CpuSeconds() - cpu;
  }
  const double offMedian = Median(off);
  const double onMedian = Median(on);
  std::printf(
      "exec of a small clean program, %zu each: median %.3f ms without the guard, %.3f ms with it (%+.1f %%); "
      "the guard's CPU %.1f us per exec (its first exec in each block judged, the rest remembered)\n",
      off.size(), offMedian, onMedian, (onMedian / offMedian - 1) * 100,
      (cpuOn - cpuOff) / static_cast<double>(on.size()) * 1e6);

  // 2. The first exec of unseen 1 MiB programs.
  constexpr int kUnseen = 100;
  std::vector<double> firstOff, firstOn;
  for (int i = 0; i < kUnseen; ++i) {
    const std::string path = mounts.Programs() + "/unseen-off-" + std::to_string(i);
    WriteProgram(path, UniqueProgram(target, random, 1 << 20));
    firstOff.push_back(TimedExec(path).first);
  }
  {
    auto guard = StartGuard(*native, mounts, listed);
    if (!guard) return 1;
    // The library files the programs load are judged at the guard's first exec.
    (void)TimedExec(small);
    for (int i = 0; i < kUnseen; ++i) {
      const std::string path = mounts.Programs() + "/unseen-on-" + std::to_string(i);
      WriteProgram(path, UniqueProgram(target, random, 1 << 20));
      firstOn.push_back(TimedExec(path).first);
    }
  }
  std::printf(
      "first exec of an unseen 1 MiB program, %d each: median %.3f ms without the guard, %.3f ms with it "
      "(%+.3f ms)\n",
      kUnseen, Median(firstOff), Median(firstOn), Median(firstOn) - Median(firstOff));

  // 3. Every file under /usr/lib, read once and then again (the first KiB given).
  (void)ReadTree(mounts.UsrLib(), readLimit);  // the page cache, warm for both
  std::vector<double> treeOff, treeFirst, treeSecond, treeThird, treeAfter;
  long files = 0;
  for (int round = 0; round < 3; ++round) {
    auto [seconds, count] = ReadTree(mounts.UsrLib(), readLimit);
    treeOff.push_back(seconds);
    files = count;
    {
      auto guard = StartGuard(*native, mounts, listed);
      if (!guard) return 1;
      treeFirst.push_back(ReadTree(mounts.UsrLib(), readLimit).first);
      treeSecond.push_back(ReadTree(mounts.UsrLib(), readLimit).first);
      treeThird.push_back(ReadTree(mounts.UsrLib(), readLimit).first);
    }
    // The same read once the guard is gone: what the guarded first pass left behind
    // (caches, the machine's other work) weighs on this one as on the second pass.
    treeAfter.push_back(ReadTree(mounts.UsrLib(), readLimit).first);
  }
  std::printf(
      "reading %ld files under /usr/lib (up to %zu bytes each), 3 rounds: median %.3f s without the guard; "
      "with it %.3f s the first time (%+.1f %%), %.3f s the second (%+.1f %%)\n",
      files, readLimit, Median(treeOff), Median(treeFirst), (Median(treeFirst) / Median(treeOff) - 1) * 100,
      Median(treeSecond), (Median(treeSecond) / Median(treeOff) - 1) * 100);
  std::printf("a third pass with the guard: median %.3f s (%+.1f %%)\n", Median(treeThird),
              (Median(treeThird) / Median(treeOff) - 1) * 100);
  std::printf("the same read right after each guarded round, the guard gone: median %.3f s (%+.1f %%)\n",
              Median(treeAfter), (Median(treeAfter) / Median(treeOff) - 1) * 100);

  // 4. From a listed program's exec to its refusal.
  std::vector<double> refusals;
  int refused = 0;
  {
    auto guard = StartGuard(*native, mounts, listed);
    if (!guard) return 1;
    for (int run = 0; run < 200; ++run) {
      const std::string path = mounts.Programs() + "/listed-" + std::to_string(run);
      WriteProgram(path, threatBytes);
      const auto [ms, err] = TimedExec(path);
      refusals.push_back(ms);
      refused += err == EPERM ? 1 : 0;
    }
  }
  std::printf(
      "listed program, exec to refusal (fork, refused exec, child's end), %zu runs: median %.3f ms, 95th "
      "percentile %.3f ms, max %.3f ms (%d refused)\n",
      refusals.size(), Median(refusals), Percentile(refusals, 0.95), Percentile(refusals, 1.0), refused);
  return 0;
}
