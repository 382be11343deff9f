// kestrix-cli against hostile trees on real Linux files: folders swapped for links
// while a quarantining scan runs, originals that resist removal.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "../CaptureConsole.h"
#include "cli/Cli.h"
#include "scanner/engine/TestFiles.h"
#include "signatures/engine/Fingerprint.h"
#include "support/TempFolder.h"
#include "support/WithoutFileOverride.h"

namespace {

using cli::testing::CaptureConsole;

class CliPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    threat_ = scanner::KestrixTestFiles()[0];
    std::filesystem::create_directories(folder_ / "app");
    ASSERT_EQ(Run({"sig", "add", std::string(threat_.threatName), signatures::FingerprintOfHead(threat_.content)}), 0)
        << console_.err;
  }
  int Run(std::vector<std::string> args) {
    console_ = {};
    std::vector<std::string> all = {"--app-dir", folder_ / "app"};
    all.insert(all.end(), args.begin(), args.end());
    return cli::RunCli(all, *platform_, console_);
  }
  struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
  }

  // Memory-backed where the machine has it: each run writes and syncs containers,
  // which a disk makes slow for no gain here.
  static std::filesystem::path Base() {
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
               ? std::filesystem::path("/dev/shm")
               : std::filesystem::temp_directory_path();
  }

  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  testing_support::TempFolder folder_{Base()};
  CaptureConsole console_;
  scanner::TestFile threat_;
};

// Enough runs that a walk or a quarantine that followed a path would meet the link
// many times over.
constexpr int kSwapRuns = 200;

// A helper thread exchanges a folder of the scanned tree with a link to a folder
// outside it, as fast as it can, while `scan --quarantine` runs; the outside folder
// holds an identical copy of the threat. Whatever the moment of each exchange, the
// copy outside is never read for quarantine, emptied or removed.
TEST_F(CliPosixTest, AFolderSwappedForALinkDuringAQuarantiningScanNeverLeadsOutside) {
  const std::string outside = folder_ / "outside";
  std::filesystem::create_directories(outside);
  folder_.Write("outside/kx-evil.exe", threat_.content);
  const struct stat before = StatOf(outside + "/kx-evil.exe");

  for (int run = 0; run < kSwapRuns; ++run) {
    const std::string tree = folder_ / ("tree" + std::to_string(run));
    std::filesystem::create_directories(tree + "/a");
    folder_.Write("tree" + std::to_string(run) + "/a/kx-evil.exe", threat_.content);
    ASSERT_EQ(::symlink(outside.c_str(), (tree + "/b").c_str()), 0);

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      const std::string a = tree + "/a";
      const std::string b = tree + "/b";
      while (!stop.load(std::memory_order_relaxed)) {
        (void)::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        // On a machine with few cores the scan must get its turns too.
        std::this_thread::yield();
      }
    });
    (void)Run({"scan", "--quarantine", tree});
    stop = true;
    swapper.join();

    SCOPED_TRACE("run " + std::to_string(run) + "\n" + console_.out + console_.err);
    ASSERT_EQ(folder_.Read("outside/kx-evil.exe"), threat_.content);
    const struct stat after = StatOf(outside + "/kx-evil.exe");
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(std::filesystem::directory_entry(std::filesystem::path(outside)).is_directory(), true);
    size_t entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(outside)) {
      (void)entry;
      ++entries;
    }
    ASSERT_EQ(entries, 1u);
  }
}

// An original that cannot be removed stays, its copy is in quarantine, and the scan
// says so and exits 2.
TEST_F(CliPosixTest, AnOriginalThatCannotBeRemovedIsReportedAsCopiedAndExitsTwo) {
  std::filesystem::create_directories(folder_ / "scan");
  folder_.Write("scan/kx-evil.exe", threat_.content);
  const std::string file = folder_ / "scan/kx-evil.exe";
  // Root removes files from read-only folders, but not immutable files.
  int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  ::close(fd);
  const std::string folder = folder_ / "scan";
  const bool readOnlyFolder = !immutable && ::chmod(folder.c_str(), 0555) == 0;
  if (!immutable && !readOnlyFolder) GTEST_SKIP() << "no way to keep a file from removal here";

  int code = -1;
  {
    // Root removes files from read-only folders: the scan runs as any other account would.
    testing_support::WithoutFileOverride asAnyAccount;
    ASSERT_TRUE(immutable || asAnyAccount.Lowered());
    code = Run({"scan", "--quarantine", folder});
  }
  if (immutable) {
    fd = ::open(file.c_str(), O_RDONLY);
    flags &= ~FS_IMMUTABLE_FL;
    (void)::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
  } else {
    ::chmod(folder.c_str(), 0755);
  }
  EXPECT_EQ(code, 2);
  EXPECT_NE(console_.out.find(file + ": " + std::string(threat_.threatName) +
                              " FOUND, copied into quarantine as kx-evil.exe.exe.zeq, the original could not be "
                              "removed (Permission denied)\n"),
            std::string::npos)
      << console_.out;
  EXPECT_EQ(folder_.Read("scan/kx-evil.exe"), threat_.content);
  EXPECT_TRUE(folder_.Exists("app/Quarantine/kx-evil.exe.exe.zeq"));
}

// A destination that is not a regular file is never replaced: not by decode, not by
// encode, and not through a link.
TEST_F(CliPosixTest, DestinationsThatAreNotRegularFilesAreRefusedAndLeftAlone) {
  folder_.Write("abc", std::string("abc"));
  ASSERT_EQ(Run({"container", "encode", folder_ / "abc", folder_ / "abc.zeq"}), 0) << console_.err;
  struct Case {
    const char* name;
    bool (*make)(const std::string& path, const std::string& folder);
    mode_t kind;  ///< what lstat must still see at the path
  };
  const Case cases[] = {
      {"fifo", [](const std::string& path, const std::string&) { return ::mkfifo(path.c_str(), 0600) == 0; }, S_IFIFO},
      {"null-device",
       [](const std::string& path, const std::string&) {
         return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       S_IFCHR},
      {"link-to-dev-null",
       [](const std::string& path, const std::string&) { return ::symlink("/dev/null", path.c_str()) == 0; }, S_IFLNK},
      {"link-to-nowhere",
       [](const std::string& path, const std::string& folder) {
         return ::symlink((folder + "/nowhere").c_str(), path.c_str()) == 0;
       },
       S_IFLNK},
      {"folder", [](const std::string& path, const std::string&) { return ::mkdir(path.c_str(), 0700) == 0; }, S_IFDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string destination = folder_ / c.name;
    if (!c.make(destination, folder_.Path())) continue;  // mknod needs root
    for (const char* mode : {"decode", "encode"}) {
      const std::string source = folder_ / (std::string(mode) == "decode" ? "abc.zeq" : "abc");
      EXPECT_EQ(Run({"container", mode, source, destination}), 2) << mode;
      EXPECT_EQ(console_.err, destination + ": not a regular file; left as it is\n") << mode;
      EXPECT_EQ(StatOf(destination).st_mode & S_IFMT, c.kind) << mode;
    }
  }
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
  EXPECT_FALSE(folder_.Exists("nowhere"));
}

// Files of 2 GiB and more: a sparse file costs no disk. The container's length field
// cannot hold them, so nothing is written and quarantine keeps the file.
TEST_F(CliPosixTest, FilesTooLargeForAContainerAreRefusedBeforeAnythingIsWritten) {
  std::filesystem::create_directories(folder_ / "big");
  const std::string big = folder_ / "big/huge.exe";
  {
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const bool sized = ::ftruncate(fd, off_t{3} << 30) == 0;
    ::close(fd);
    if (!sized) GTEST_SKIP() << "no sparse files here";
  }
  EXPECT_EQ(Run({"container", "encode", big, folder_ / "huge.zeq"}), 2);
  EXPECT_EQ(console_.err, big + ": too large for a quarantine container\n");
  EXPECT_FALSE(folder_.Exists("huge.zeq"));

  // Its sampled bytes are all zero, which this record lists.
  ASSERT_EQ(Run({"sig", "add", "Test.Zeros", signatures::FingerprintOfHead({})}), 0) << console_.err;
  EXPECT_EQ(Run({"scan", "--quarantine", folder_ / "big"}), 2);
  EXPECT_NE(console_.out.find(big + ": Test.Zeros FOUND, quarantine failed (too large for a quarantine container)\n"),
            std::string::npos)
      << console_.out;
  EXPECT_EQ(StatOf(big).st_size, off_t{3} << 30);
  EXPECT_FALSE(folder_.Exists("app/Quarantine/huge.exe.exe.zeq"));
}

// Builds `depth` nested folders named "d" under `base`, each step relative to the one
// before, so that no path longer than the system's limit is ever needed; writes
// `content` as "kx-<depth>.exe" at each depth listed.
void MakeDeepTree(const std::string& base, int depth, const std::vector<int>& threatDepths,
                  const std::vector<uint8_t>& content) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int level = 1; level <= depth; ++level) {
    ASSERT_EQ(::mkdirat(fd, "d", 0755), 0) << level;
    const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0) << level;
    fd = next;
    if (std::find(threatDepths.begin(), threatDepths.end(), level) == threatDepths.end()) continue;
    const std::string name = "kx-" + std::to_string(level) + ".exe";
    const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ::close(file);
  }
  ::close(fd);
}

// Moves every level of a deep tree up beside the first, so that the usual removal,
// which goes by path, can reach them all.
void FlattenDeepTree(const std::string& base) {
  const int root = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
  if (root < 0) return;
  std::string current = "d";
  for (int level = 1;; ++level) {
    const int fd = ::openat(root, current.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) break;
    const std::string next = "level" + std::to_string(level);
    const bool moved = ::renameat(fd, "d", root, next.c_str()) == 0;
    ::close(fd);
    if (!moved) break;
    current = next;
  }
  ::close(root);
}

// Deeper than the system's path limit: a walk by path would drop everything below it.
TEST_F(CliPosixTest, ADeepTreeIsWalkedToItsBottom) {
  const std::string base = folder_ / "deep";
  std::filesystem::create_directories(base);
  MakeDeepTree(base, 5000, {900, 4999}, threat_.content);
  const int code = Run({"scan", base});
  FlattenDeepTree(base);
  EXPECT_EQ(code, 1) << console_.err;
  std::string prefix = base;
  std::vector<std::string> expected;
  for (int level = 1; level <= 4999; ++level) {
    prefix += "/d";
    if (level == 900 || level == 4999) {
      expected.push_back(prefix + "/kx-" + std::to_string(level) + ".exe: " + std::string(threat_.threatName) +
                         " FOUND");
    }
  }
  ASSERT_GT(expected.back().size(), 4096u);
  EXPECT_NE(console_.out.find(expected[0] + "\n"), std::string::npos);
  EXPECT_NE(console_.out.find(expected[1] + "\n"), std::string::npos);
  EXPECT_NE(console_.out.find("Scanned folders: 5000\n"), std::string::npos);
  EXPECT_NE(console_.out.find("Infected files: 2\n"), std::string::npos);
  EXPECT_EQ(console_.err, "");
}

// A folder the scan may not read is named on standard error, and the exit code says
// the job is not complete even though something was found.
TEST_F(CliPosixTest, AnUnreadableFolderIsNamedAndTheScanExitsTwo) {
  std::filesystem::create_directories(folder_ / "scan/closed");
  folder_.Write("scan/kx-evil.exe", threat_.content);
  folder_.Write("scan/closed/kx-hidden.exe", threat_.content);
  const std::string closed = folder_ / "scan/closed";
  ASSERT_EQ(::chmod(closed.c_str(), 0), 0);
  int code = -1;
  {
    // Root would read the closed folder; the scan runs as if by any other account.
    testing_support::WithoutFileOverride asAnyAccount;
    ASSERT_TRUE(asAnyAccount.Lowered());
    code = Run({"scan", folder_ / "scan"});
  }
  ::chmod(closed.c_str(), 0755);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(console_.err, closed + ": cannot be read (Permission denied)\n");
  EXPECT_NE(console_.out.find("Infected files: 1\n"), std::string::npos);
}

// Restore to the original place on real Linux files: a folder swapped for a link since
// the quarantine is refused and nothing lands where the link leads; a FIFO holding the
// name is never written through, the file takes the " (2)" name beside it.
TEST_F(CliPosixTest, RestoreToOriginRefusesALinkedFolderAndNeverWritesThroughAFifo) {
  std::filesystem::create_directories(folder_ / "place/sub");
  std::filesystem::create_directories(folder_ / "elsewhere");
  folder_.Write("place/sub/kx-evil.exe", threat_.content);
  folder_.Write("place/kx-other.exe", threat_.content);
  ASSERT_EQ(Run({"scan", "--quarantine", folder_ / "place"}), 1) << console_.err;

  std::filesystem::rename(folder_ / "place/sub", folder_ / "place/old");
  ASSERT_EQ(::symlink((folder_ / "elsewhere").c_str(), (folder_ / "place/sub").c_str()), 0);
  EXPECT_EQ(Run({"quarantine", "restore", "kx-evil.exe.exe.zeq", "--to-origin"}), 2);
  EXPECT_NE(console_.err.find("a link is in the place of the folder"), std::string::npos) << console_.err;
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "elsewhere"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "app/Quarantine/kx-evil.exe.exe.zeq"));

  const std::string fifo = folder_ / "place/kx-other.exe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(Run({"quarantine", "restore", "kx-other.exe.exe.zeq", "--to-origin"}), 0) << console_.err;
  EXPECT_EQ(console_.out, "kx-other.exe.exe.zeq: restored as " + (folder_ / "place/kx-other (2).exe") + "\n");
  EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
  EXPECT_EQ(folder_.Read("place/kx-other (2).exe"), threat_.content);
}

}  // namespace
