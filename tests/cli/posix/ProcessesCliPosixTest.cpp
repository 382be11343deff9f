// kestrix-cli processes, fileinfo and kill on this machine: a program of ours started
// as a child is listed with its owner and working set, described, and ended only by
// the rule.
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../support/PidNamespace.h"
#include "../CaptureConsole.h"
#include "cli/Cli.h"
#include "signatures/engine/Fingerprint.h"
#include "support/TempFolder.h"

namespace {

using cli::testing::CaptureConsole;

// Splits at each newline. A final newline adds no extra element, but an empty line in between is
// kept: "a\n\nb\n" gives "a", "", "b". The line counts and fixed indexes in the tests rest on
// this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Keeps empty cells, so a line with n tabs always gives n + 1 cells: "a\t\tb" gives "a", "", "b",
// and an empty line gives one empty cell.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  size_t start = 0;
  for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    cells.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  cells.push_back(line.substr(start));
  return cells;
}

// Runs the CLI in-process against the native platform and owns at most one child at a time. child_
// is above 0 only while there is a child still to be reaped; the destructor and ChildEnded both
// rely on that.
class ProcessesCliPosixTest : public ::testing::Test {
 protected:
  ~ProcessesCliPosixTest() override {
    // The check matters: kill() with 0 would signal the test's own process group, and with the -1
    // of a failed fork every process it may signal.
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }
  int Run(std::vector<std::string> args) {
    // Emptied before each run, so out and err hold the text of the latest command only.
    console_ = {};
    return cli::RunCli(args, *platform_, console_);
  }
  // A copy of sleep(1) named kx-listed, started as a child; waits until it runs the copy.
  void StartChild() {
    exe_ = folder_.Path() + "/kx-listed";
    std::filesystem::copy_file(std::filesystem::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep", exe_);
    child_ = ::fork();
    ASSERT_GE(child_, 0);
    // The child leaves by exec or by _exit, never by returning: a return would run the fixture's
    // destructors in the child too, on the parent's folder.
    if (child_ == 0) {
      ::execl(exe_.c_str(), "kx-listed", "600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Until exec succeeds the child still runs the test binary, so its path differs from exe_.
    // 2500 polls 2 ms apart give it at least 5 seconds.
    for (int i = 0; i < 2500; ++i) {
      auto path = platform_->processes().MainExecutablePath(static_cast<uint32_t>(child_));
      if (path && *path == exe_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "the child never ran " << exe_;
  }
  bool ChildEnded() {
    for (int i = 0; i < 2500; ++i) {
      // WNOHANG returns 0 while the child runs; getting its id back means it has ended and is now
      // reaped.
      if (::waitpid(child_, nullptr, WNOHANG) == child_) {
        // A reaped id can be given to another process, so the destructor must no longer signal it.
        child_ = 0;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  testing_support::TempFolder folder_;
  CaptureConsole console_;
  std::string exe_;
  pid_t child_ = 0;
};

TEST_F(ProcessesCliPosixTest, ProcessesListsAStartedProgramWithItsOwnerAndWorkingSet) {
  StartChild();
  ASSERT_EQ(Run({"processes", "--tsv"}), 0) << console_.err;
  const auto lines = Lines(console_.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "进程名称\t目录\t用户名\t描述\t大小\t进程标识符\tBase P\t线程\t属性\t优先权\t校验\t内存使用");
  std::vector<std::string> row;
  // The header goes through this loop as well: it must have 12 cells too, but its sixth is a title
  // and matches no process id.
  for (const std::string& line : lines) {
    const auto cells = Cells(line);
    ASSERT_EQ(cells.size(), 12u) << line;
    if (cells[5] == std::to_string(child_)) row = cells;
  }
  ASSERT_FALSE(row.empty()) << console_.out;
  EXPECT_EQ(row[0], "kx-listed");
  EXPECT_EQ(row[1], exe_);
  const passwd* me = ::getpwuid(::geteuid());
  ASSERT_NE(me, nullptr);
  EXPECT_TRUE(row[2].ends_with(std::string("\\") + me->pw_name)) << row[2];
  EXPECT_EQ(row[3], "N/A");  // no Windows program: no version texts
  // Whole kilobytes, rounded down: 35,000 bytes would show as "34 KB".
  EXPECT_EQ(row[4], std::to_string(std::filesystem::file_size(exe_) / 1024) + " KB");
  EXPECT_EQ(row[7], "1");
  EXPECT_EQ(row[10], signatures::GetFileFingerprint(platform_->files(), exe_));
  EXPECT_TRUE(row[11].ends_with(" KB")) << row[11];
  // " KB" alone is 3 characters, so a longer cell has something before the unit.
  EXPECT_GT(row[11].size(), 3u) << "a running program has resident memory";

  // Without --tsv: the same rows, aligned.
  ASSERT_EQ(Run({"processes"}), 0);
  EXPECT_TRUE(console_.out.starts_with("进程名称")) << console_.out.substr(0, 200);
  EXPECT_NE(console_.out.find(exe_), std::string::npos);
  EXPECT_EQ(Run({"processes", "--wide"}), 2);
}

TEST_F(ProcessesCliPosixTest, FileInfoDescribesWindowsProgramsAndNamesMissingFiles) {
  const std::string sample = KESTRIX_SOURCE_DIR "/tests/fixtures/VersionSample.exe";
  const std::string missing = folder_.Path() + "/gone.exe";
  // One missing file makes the exit code 2, though the sample before it is still described in
  // full.
  EXPECT_EQ(Run({"fileinfo", sample, missing}), 2);
  const auto lines = Lines(console_.out);
  // Two blocks of 17 lines and an empty line between them, 35 in all: the sample takes 0 to 16,
  // the separator is 17, and the missing file takes 18 to 34.
  ASSERT_EQ(lines.size(), 2 * 17u + 1) << console_.out;
  EXPECT_EQ(lines[0], "File: " + sample);
  EXPECT_EQ(lines[1], "Translation: 080404B0");
  EXPECT_EQ(lines[2], "CompanyName: 红隼样例工作室");
  EXPECT_EQ(lines[3], "FileDescription: Kestrix 版本样例程序");
  EXPECT_EQ(lines[7], "OriginalFileName: VersionSample.exe");
  EXPECT_EQ(lines[10], "Comments: N/A");
  EXPECT_EQ(lines[12], "PrivateBuild: N/A");
  EXPECT_EQ(lines[14], "Attributes: Normal");
  EXPECT_EQ(lines[15], "ShortPath: " + sample);
  EXPECT_EQ(lines[16], "Fingerprint: " + signatures::GetFileFingerprint(platform_->files(), sample));
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[18], "File: " + missing);
  // Same order as the first block, shifted by 18: this is the counterpart of lines[1], and
  // lines[32] that of lines[14].
  EXPECT_EQ(lines[19], "Translation: N/A");
  EXPECT_EQ(lines[20], "CompanyName: The file \"\" N/A");
  EXPECT_EQ(lines[32], "Attributes: N/A");
  EXPECT_EQ(lines[33], "ShortPath: ");
  EXPECT_EQ(lines[34], "Fingerprint: 17FFF7AB");
  EXPECT_NE(console_.err.find("gone.exe: file not found"), std::string::npos) << console_.err;
  EXPECT_EQ(Run({"fileinfo", sample}), 0);
  EXPECT_EQ(Run({"fileinfo"}), 2);
}

TEST_F(ProcessesCliPosixTest, KillEndsOnlyByTheRule) {
  StartChild();
  const std::string pid = std::to_string(child_);
  EXPECT_EQ(Run({"kill", "0"}), 2);
  EXPECT_NE(console_.err.find("never ended"), std::string::npos);
  // The CLI runs inside the test process, so this id is the CLI's own.
  EXPECT_EQ(Run({"kill", std::to_string(::getpid())}), 2);
  EXPECT_EQ(Run({"kill", pid, "--path", "/usr/bin/other"}), 2);
  EXPECT_NE(console_.err.find("does not run /usr/bin/other"), std::string::npos) << console_.err;
  EXPECT_EQ(::kill(child_, 0), 0) << "still running";
  // Trailing letters, a sign, a number above the 32-bit limit of 4294967295, and no digits at all:
  // each is refused as a whole, not read in part.
  for (const char* bad : {"12x", "-5", "99999999999", ""}) EXPECT_EQ(Run({"kill", bad}), 2) << bad;
  EXPECT_EQ(Run({"kill", pid, "--path", exe_}), 0) << console_.err;
  EXPECT_EQ(console_.out, "ended: " + pid + "\n");
  EXPECT_TRUE(ChildEnded());
}

// A program whose file was replaced, or removed, since it started runs no path: its old
// name now holds another file, or nothing, which --path names.
TEST_F(ProcessesCliPosixTest, KillWithAPathSparesAProgramWhoseFileIsNoLongerThere) {
  const struct {
    const char* what;
    bool putAnotherFile;
  } cases[] = {{"replaced", true}, {"removed", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartChild();
    const std::string pid = std::to_string(child_);
    // Removing the name leaves the running program its file. The name must be free before the copy
    // below, as copy_file without options fails on an existing target.
    std::filesystem::remove(exe_);
    if (c.putAnotherFile) {
      std::filesystem::copy_file(std::filesystem::exists("/bin/true") ? "/bin/true" : "/usr/bin/true", exe_);
    }
    EXPECT_EQ(Run({"kill", pid, "--path", exe_}), 2);
    EXPECT_NE(console_.err.find("not ended: it does not run " + exe_), std::string::npos) << console_.err;
    EXPECT_EQ(console_.out, "");
    EXPECT_EQ(::kill(child_, 0), 0) << "still running";
    // Named by its id alone, it is ended.
    EXPECT_EQ(Run({"kill", pid}), 0) << console_.err;
    // Also reaps the child and resets child_, which the next round's StartChild overwrites.
    EXPECT_TRUE(ChildEnded());
    // Frees the name for the next round's copy; when the file is already gone, remove just returns
    // false.
    std::filesystem::remove(exe_);
  }
}

// Inside a pid namespace, its first process ignores SIGKILL sent from inside: kill says
// it was not ended, and fails.
TEST_F(ProcessesCliPosixTest, KillOfAProcessThatDoesNotEndSaysSo) {
  // The outcome comes back as a number: 0 for the expected refusal, 1 to 3 for the check that
  // failed, as spelled out at the last expectation.
  const int code = testing_support::RunInPidNamespace([] {
    auto platform = platform::CreateNativePlatform();
    // Process 1 may not have reached its exec yet, so wait until it runs sleep.
    for (int i = 0; i < 5000; ++i) {
      auto exe = platform->processes().MainExecutablePath(1);
      if (exe && exe->ends_with("/sleep")) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    CaptureConsole console;
    const std::vector<std::string> args = {"kill", "1"};
    const int exit = cli::RunCli(args, *platform, console);
    // The refusal also contains "ended", but belongs in err; the word anywhere in out counts as a
    // false success.
    if (exit == 0 || console.out.find("ended") != std::string::npos) return 1;
    if (exit != 2 || console.err.find("1: not ended: it still runs after being ended") == std::string::npos) return 2;
    return ::kill(1, 0) == 0 ? 0 : 3;
  });
  if (code == testing_support::kNoPidNamespace) GTEST_SKIP() << "no pid namespace of our own here";
  EXPECT_EQ(code, 0) << "1: reported ended, 2: another exit or text, 3: it ended, 78: the runner failed";
}

}  // namespace
