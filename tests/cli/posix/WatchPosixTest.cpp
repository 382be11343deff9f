// kestrix-cli watch on real Linux processes: a listed program of the test's own is
// stopped as it starts, its file kept in quarantine and removed; a program of the same
// name elsewhere keeps running.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../CaptureConsole.h"
#include "cli/Cli.h"
#include "cli/SystemFolders.h"
#include "signatures/engine/Fingerprint.h"
#include "support/GuardedMount.h"
#include "support/TempFolder.h"

namespace {

using cli::testing::CaptureConsole;
using Clock = std::chrono::steady_clock;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// A copy of the guard target whose stamp area holds random bytes: a program no other
/// file on the machine shares a fingerprint with.
std::string UniqueProgram() {
  std::string bytes = ReadBytes(KX_GUARD_TARGET);
  const size_t stamp = bytes.find("KX-GUARD-STAMP-1");
  // The fingerprint samples the first 23,000 bytes; the area must reach into them.
  EXPECT_NE(stamp, std::string::npos);
  EXPECT_LT(stamp, 15000u);
  if (stamp == std::string::npos) return bytes;
  std::random_device random;
  for (size_t i = stamp + 16; i < std::min(bytes.size(), stamp + 16 + 8000); ++i) {
    bytes[i] = static_cast<char>(random());
  }
  return bytes;
}

pid_t Start(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl(path.c_str(), path.c_str(), "60", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

int RunCli(std::vector<std::string> args, platform::Platform& platform, CaptureConsole& console) {
  return cli::RunCli(args, platform, console);
}

/// Waits for a child of ours to end; its status, or none after `limit`.
std::optional<int> WaitEnded(pid_t child, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::nullopt;
}

TEST(WatchPosixTest, AListedProgramIsStoppedAsItStartsAndItsFileQuarantined) {
  testing_support::TempFolder folder{std::filesystem::temp_directory_path()};
  std::filesystem::create_directories(folder / "app");
  std::filesystem::create_directories(folder / "threat");
  std::filesystem::create_directories(folder / "other");
  const std::string threatBytes = UniqueProgram();
  const std::string threat = folder / "threat/kxguard.run";
  const std::string other = folder / "other/kxguard.run";
  folder.Write("threat/kxguard.run", threatBytes);
  folder.Write("other/kxguard.run", UniqueProgram());
  std::filesystem::permissions(threat, std::filesystem::perms::owner_all);
  std::filesystem::permissions(other, std::filesystem::perms::owner_all);

  auto platform = platform::CreateNativePlatform();
  const std::string appDir = folder / "app";
  CaptureConsole setup;
  const std::string fingerprint = signatures::FingerprintOfHead(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(threatBytes.data()), threatBytes.size()));
  ASSERT_EQ(RunCli({"--app-dir", appDir, "sig", "add", "Trojan.Kx.Guard", fingerprint}, *platform, setup), 0)
      << setup.err;

  // Same name, other content, other folder: it must keep running.
  struct Child {
    pid_t pid;
    ~Child() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } bystander{Start(other)};
  ASSERT_GT(bystander.pid, 0);

  CaptureConsole watching;
  int watchExit = -1;
  // The guard that blocks programs before they run watches an empty file system of
  // the test's own: this test is about the 100 ms watch, and no test guards the
  // machine's own file systems.
  testing_support::GuardedMount unused;
  const std::string guarded = unused.Unavailable().empty() ? unused.Path() : folder.Path();
  std::thread watch([&] {
    auto own = platform::CreateNativePlatform();
    watchExit = RunCli({"--app-dir", appDir, "watch", "--seconds", "5", "--path", guarded}, *own, watching);
  });
  // Let the full pass and a few ticks go by, then start the threat.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const pid_t started = Start(threat);
  ASSERT_GT(started, 0);
  const auto status = WaitEnded(started, std::chrono::seconds(3));
  watch.join();
  if (!status) {
    ::kill(started, SIGKILL);
    ::waitpid(started, nullptr, 0);
  }
  ASSERT_TRUE(status.has_value()) << "the listed program kept running";
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(watchExit, 0) << watching.err;
  EXPECT_EQ(watching.out, threat + ": Trojan.Kx.Guard STOPPED (pid " + std::to_string(started) +
                              "), quarantined as kxguard.run.run.zeq\n");
  EXPECT_FALSE(std::filesystem::exists(threat));

  const std::string item = folder / "app/Quarantine/kxguard.run.run.zeq";
  const std::string restored = folder / "restored.bin";
  CaptureConsole decode;
  ASSERT_EQ(RunCli({"container", "decode", item, restored}, *platform, decode), 0) << decode.err;
  EXPECT_TRUE(ReadBytes(restored) == threatBytes);

  EXPECT_FALSE(WaitEnded(bystander.pid, std::chrono::milliseconds(1)).has_value());
}

TEST(WatchPosixTest, TheSystemFoldersAreKnown) {
  struct Case {
    const char* path;
    bool system;
  };
  const Case cases[] = {
      {"/usr/bin/ls", true},       {"/usr/local/bin/tool", false}, {"/usr/localx/tool", true},
      {"/bin/sh", true},           {"/sbin/init", true},           {"/lib/x86_64/libc.so", true},
      {"/lib64/ld.so", true},      {"/boot/vmlinuz", true},        {"/etc/cron.daily/x", true},
      {"/home/user/bin/x", false}, {"/opt/usr/bin/x", false},      {"/tmp/x", false},
      {"relative/usr/x", false},   {"/library/x", true},           {"/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::IsUnderSystemFolder(c.path), c.system) << c.path;
}

}  // namespace
