// kestrix-cli killed at any moment of a quarantining scan or a restore: every file
// stays, as itself or as a container that gives its bytes back, and the next run
// finishes the work. The moments are drawn from a fixed seed, so a failure replays.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../CaptureConsole.h"
#include "cli/Cli.h"
#include "platform/Files.h"
#include "scanner/engine/TestFiles.h"
#include "signatures/engine/Fingerprint.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A file that cannot be opened yields an empty vector, not an error, so the result alone cannot
// tell a missing file from an empty one; the scan test checks that an original exists before it
// compares its bytes.
Bytes FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Memory-backed where the machine has it: the runs write and sync many containers.
fs::path Base() {
  std::error_code error;
  // The error_code overload keeps a missing /dev/shm from throwing, and access() also rules out
  // one that exists but is not writable for this account.
  return fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                : fs::temp_directory_path();
}

class CliKillTest : public ::testing::Test {
 protected:
  // Registers the fingerprint of every test file in the app folder's signature list, which the
  // later scans need in order to find them. A failed assertion here keeps the test body from
  // running.
  void SetUp() override {
    for (const scanner::TestFile& file : scanner::KestrixTestFiles()) files_.push_back(file);
    fs::create_directories(folder_ / "app");
    for (const scanner::TestFile& file : files_) {
      ASSERT_EQ(Run({"sig", "add", std::string(file.threatName), signatures::FingerprintOfHead(file.content)}), 0)
          << console_.err;
    }
  }

  int Run(std::vector<std::string> args) {
    // Cleared first, so console_ holds the output of the latest run only. Helpers that call Run,
    // such as DecodedItems, overwrite it too, so read console_ before calling them.
    console_ = {};
    std::vector<std::string> all = {"--app-dir", folder_ / "app"};
    all.insert(all.end(), args.begin(), args.end());
    return cli::RunCli(all, *platform_, console_);
  }

  // Runs the command in a child process and kills it after `delay`; false when the
  // child had already ended by then.
  bool RunAndKill(const std::vector<std::string>& args, std::chrono::microseconds delay) {
    const pid_t child = ::fork();
    // The child builds its own platform and console; what it prints stays in its own memory and
    // never reaches console_. It leaves through _exit, because returning would carry on the test
    // in a second process, and exit handlers inherited from the parent must not run there.
    if (child == 0) {
      auto platform = platform::CreateNativePlatform();
      cli::testing::CaptureConsole quiet;
      std::vector<std::string> all = {"--app-dir", folder_ / "app"};
      all.insert(all.end(), args.begin(), args.end());
      ::_exit(cli::RunCli(all, *platform, quiet));
    }
    std::this_thread::sleep_for(delay);
    // kill also succeeds on a child that has ended but has not been waited for, so its result
    // alone does not prove that the kill cut the run short. The wait status settles that, and
    // waiting also ensures the child is gone before the caller inspects the folders.
    const bool killed = ::kill(child, SIGKILL) == 0;
    int status = 0;
    ::waitpid(child, &status, 0);
    return killed && WIFSIGNALED(status);
  }

  fs::path Quarantine() const { return fs::path(folder_ / "app") / "Quarantine"; }

  // The bytes each container in the quarantine folder decodes to, by item name.
  std::vector<std::pair<std::string, Bytes>> DecodedItems() {
    std::vector<std::pair<std::string, Bytes>> items;
    if (!fs::exists(Quarantine())) return items;
    for (const auto& entry : fs::directory_iterator(Quarantine())) {
      const std::string name = entry.path().filename().string();
      // The size test comes first because size() - 4 would wrap around for a shorter name and make
      // substr throw.
      if (name.size() < 4 || name.substr(name.size() - 4) != ".zeq") continue;
      const std::string decoded = folder_ / "decoded.bin";
      // Without this, a failed decode could leave the previous item's bytes in place, and they
      // would be taken for this one's.
      fs::remove(decoded);
      EXPECT_EQ(Run({"container", "decode", entry.path().string(), decoded}), 0) << name << ": " << console_.err;
      items.emplace_back(name, FileBytes(decoded));
    }
    return items;
  }

  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> names;
    if (!fs::exists(Quarantine())) return names;
    for (const auto& entry : fs::directory_iterator(Quarantine())) {
      if (platform::TemporaryFileOwner(entry.path().filename().string())) {
        names.push_back(entry.path().filename().string());
      }
    }
    return names;
  }

  // How long an uninterrupted run of `args` takes here, for the range of moments.
  std::chrono::microseconds Duration(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    Run(args);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    return std::max(took, std::chrono::microseconds(2000));
  }

  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  testing_support::TempFolder folder_{Base()};
  cli::testing::CaptureConsole console_;
  std::vector<scanner::TestFile> files_;
};

// With four moments this makes 100 kills per test.
constexpr int kRunsPerMoment = 25;

// Moments as parts of an uninterrupted run's length: early, in the middle, late, past the end.
struct Moment {
  const char* what;
  double from;
  double to;
};
// For a run of 10000 us, "middle" draws delays from 3000 to 7000 us. The last range reaches 15000
// us, so that some children may finish before the kill; the checks must hold for those as well.
constexpr Moment kMoments[] = {
    {"early", 0.0, 0.3},
    {"middle", 0.3, 0.7},
    {"late", 0.7, 1.0},
    {"around the end", 0.9, 1.5},
};

TEST_F(CliKillTest, AQuarantiningScanKilledAnywhereLosesNoFileAndTheNextRunFinishes) {
  const std::string tree = folder_ / "tree";
  // Starts each run from the same state: files with an even index in the tree itself, odd ones in
  // "sub", and no quarantine folder. pathOf below must follow the same split.
  auto prepare = [&] {
    fs::remove_all(tree);
    fs::remove_all(Quarantine());
    fs::create_directories(tree + "/sub");
    for (size_t i = 0; i < files_.size(); ++i) {
      folder_.Write((i % 2 ? "tree/sub/" : "tree/") + std::string(files_[i].fileName), files_[i].content);
    }
  };
  auto pathOf = [&](size_t i) { return tree + (i % 2 ? "/sub/" : "/") + std::string(files_[i].fileName); };
  prepare();
  const auto length = Duration({"scan", "--quarantine", tree});

  // The seed fixes the drawn fractions, while the delays also scale with the length just measured.
  std::mt19937 random(20261215);
  for (const Moment& moment : kMoments) {
    for (int run = 0; run < kRunsPerMoment; ++run) {
      prepare();
      std::uniform_real_distribution<double> part(moment.from, moment.to);
      const auto delay = std::chrono::microseconds(static_cast<int64_t>(part(random) * length.count()));
      // The result is ignored on purpose: a run that ended before the kill must pass the same
      // checks.
      RunAndKill({"scan", "--quarantine", tree}, delay);
      SCOPED_TRACE(std::string(moment.what) + " run " + std::to_string(run) + ", killed after " +
                   std::to_string(delay.count()) + " us");

      const auto items = DecodedItems();
      for (const auto& [name, bytes] : items) {
        const bool known = std::any_of(files_.begin(), files_.end(), [&](const auto& f) { return f.content == bytes; });
        EXPECT_TRUE(known) << name << " is a half item";
      }
      for (size_t i = 0; i < files_.size(); ++i) {
        const bool original = fs::exists(pathOf(i));
        if (original) {
          EXPECT_EQ(FileBytes(pathOf(i)), files_[i].content) << pathOf(i) << " was changed";
        }
        // Matched by content, not by item name. A file may be both in place and in quarantine
        // after the kill; only its absence from both is a loss.
        const bool kept =
            std::any_of(items.begin(), items.end(), [&](const auto& item) { return item.second == files_[i].content; });
        EXPECT_TRUE(original || kept) << files_[i].fileName << " is neither in place nor in quarantine";
      }
      Run({"quarantine", "list"});
      EXPECT_EQ(console_.out.find(".tmp"), std::string::npos) << "a temporary file listed as an item";

      // The next run takes what is left, and clears what the killed one left behind.
      bool leftToDo = false;
      // Must be worked out before the next scan, which removes the originals.
      for (size_t i = 0; i < files_.size(); ++i) leftToDo = leftToDo || fs::exists(pathOf(i));
      Run({"scan", "--quarantine", tree});
      for (size_t i = 0; i < files_.size(); ++i) EXPECT_FALSE(fs::exists(pathOf(i))) << pathOf(i);
      const auto after = DecodedItems();
      for (const scanner::TestFile& file : files_) {
        EXPECT_TRUE(
            std::any_of(after.begin(), after.end(), [&](const auto& item) { return item.second == file.content; }))
            << file.fileName << " lost";
      }
      // If the killed run had already taken every original, the second scan had nothing to
      // quarantine, and leftover temporary files are not held against it. The message's front() is
      // evaluated only when the list is not empty.
      if (leftToDo) {
        EXPECT_TRUE(TemporaryFiles().empty()) << TemporaryFiles().front();
      }
    }
  }
}

TEST_F(CliKillTest, ARestoreKilledAnywhereKeepsTheFileAsContainerOrRestoredAndTheNextRunFinishes) {
  const scanner::TestFile& file = files_.front();
  std::string item;
  // Only one file is quarantined, so the single item is certainly its container; its name is kept
  // for the restore commands.
  auto prepare = [&] {
    fs::remove_all(folder_ / "tree");
    fs::remove_all(Quarantine());
    fs::create_directories(folder_ / "tree");
    folder_.Write("tree/" + std::string(file.fileName), file.content);
    Run({"scan", "--quarantine", folder_ / "tree"});
    const auto items = DecodedItems();
    ASSERT_EQ(items.size(), 1u);
    item = items.front().first;
  };
  // What the quarantine folder holds besides containers and temporary files: restored files.
  auto restored = [&] {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(Quarantine())) {
      const std::string name = entry.path().filename().string();
      // The folder of origin records is no restored file.
      if (entry.is_directory() || name.ends_with(".zeq") || platform::TemporaryFileOwner(name)) continue;
      paths.push_back(entry.path());
    }
    return paths;
  };
  prepare();
  // This restore uses up the item, hence the prepare() at the start of each run.
  const auto length = Duration({"quarantine", "restore", item});

  std::mt19937 random(15122026);
  for (const Moment& moment : kMoments) {
    for (int run = 0; run < kRunsPerMoment; ++run) {
      prepare();
      std::uniform_real_distribution<double> part(moment.from, moment.to);
      const auto delay = std::chrono::microseconds(static_cast<int64_t>(part(random) * length.count()));
      RunAndKill({"quarantine", "restore", item}, delay);
      SCOPED_TRACE(std::string(moment.what) + " run " + std::to_string(run) + ", killed after " +
                   std::to_string(delay.count()) + " us");

      const auto items = DecodedItems();
      for (const auto& [name, bytes] : items) EXPECT_EQ(bytes, file.content) << name << " is a half item";
      const auto back = restored();
      for (const fs::path& path : back) EXPECT_EQ(FileBytes(path), file.content) << path << " is a half file";
      // Container and restored file may exist together, when the kill fell between writing one and
      // removing the other; both missing means the file is lost.
      EXPECT_FALSE(items.empty() && back.empty()) << "the file is neither in quarantine nor restored";

      // Without a container there is nothing left to restore, and the file must already be back.
      // With one, a second restore has to succeed and leave neither containers nor temporary
      // files.
      if (!items.empty()) {
        EXPECT_EQ(Run({"quarantine", "restore", item}), 0) << console_.err;
        EXPECT_TRUE(DecodedItems().empty());
        EXPECT_TRUE(TemporaryFiles().empty()) << TemporaryFiles().front();
      }
      ASSERT_FALSE(restored().empty());
      // A repeated restore may add a file beside one the killed run had already finished, so each
      // is compared.
      for (const fs::path& path : restored()) EXPECT_EQ(FileBytes(path), file.content) << path;
    }
  }
}

}  // namespace
