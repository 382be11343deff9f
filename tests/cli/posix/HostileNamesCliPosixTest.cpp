// Names chosen by whoever made a file or started a program, printed by kestrix-cli: a
// line break, tab or terminal control in a name is shown escaped, so that no name can
// forge a line, a cell or a terminal command.
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../CliFixture.h"
#include "scanner/engine/TestFiles.h"
#include "signatures/engine/Fingerprint.h"

namespace {

/// A file name that would print a forged "CompanyName" line, colour the terminal and
/// add a cell to a tab-separated line.
const std::string kHostile = "evil\nCompanyName: forged\x1b[31m\tcell.txt";
const std::string kEscaped = "evil\\nCompanyName: forged\\x1B[31m\\tcell.txt";

std::vector<std::string> OutputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class HostileNamesCliPosixTest : public cli::testing::CliFixture {
 protected:
  void SetUp() override {
    threat_ = scanner::KestrixTestFiles()[0];
    ASSERT_EQ(Run({"sig", "add", std::string(threat_.threatName), signatures::FingerprintOfHead(threat_.content)}), 0)
        << console_.err;
    std::filesystem::create_directories(folder_ / "tree");
    folder_.Write("tree/" + kHostile, threat_.content);
  }
  ~HostileNamesCliPosixTest() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }
  /// Nothing of the name's raw control characters reached the output, and no line
  /// begins with the text it tried to forge.
  void ExpectNothingForged(const std::string& what) {
    for (const std::string* text : {&console_.out, &console_.err}) {
      EXPECT_EQ(text->find('\x1b'), std::string::npos) << what << ": " << *text;
      for (const std::string& line : OutputLines(*text)) {
        EXPECT_NE(line.rfind("CompanyName: forged", 0), 0u) << what << ": " << *text;
        EXPECT_NE(line.rfind("Forged", 0), 0u) << what << ": " << *text;
      }
    }
  }
  // A copy of sleep(1) under a hostile name, started as a child; waits until it runs the copy.
  void StartHostileProgram() {
    exe_ = folder_ / "kx\nForged\tprogram";
    std::filesystem::copy_file(std::filesystem::exists("/bin/sleep") ? "/bin/sleep" : "/usr/bin/sleep", exe_);
    child_ = ::fork();
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      ::execl(exe_.c_str(), "kx", "600", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 2500; ++i) {
      auto path = platform_->processes().MainExecutablePath(static_cast<uint32_t>(child_));
      if (path && *path == exe_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "the child never ran its copy";
  }

  scanner::TestFile threat_;
  std::string exe_;
  pid_t child_ = 0;
};

TEST_F(HostileNamesCliPosixTest, FileNamesAreEscapedInEveryCommandThatPrintsThem) {
  const std::string file = folder_ / ("tree/" + kHostile);
  const std::string shown = folder_ / ("tree/" + kEscaped);
  const std::string found = ": " + std::string(threat_.threatName) + " FOUND";
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string line;  ///< a whole line the output must hold
  };
  const Case cases[] = {
      {{"fingerprint", file}, 0, signatures::FingerprintOfHead(threat_.content) + " " + shown},
      {{"fileinfo", file}, 0, "File: " + shown},
      {{"fileinfo", file}, 0, "ShortPath: " + shown},
      {{"scan", folder_ / "tree"}, 1, shown + found},
      {{"scan", file}, 1, shown + found},
      {{"scan", "--quarantine", file},
       1,
       shown + found + ", quarantined as " + kEscaped.substr(0, kEscaped.size() - 4) + ".txt.txt.zeq"},
      {{"quarantine", "list"}, 0, kEscaped.substr(0, kEscaped.size() - 4) + ".txt.txt.zeq"},
      {{"quarantine", "list", "--long"}, 0, ""},
      {{"scan", file}, 2, ""},
  };
  for (const Case& c : cases) {
    const std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(Run(c.args), c.exit) << what << console_.err;
    ExpectNothingForged(what);
    if (c.line.empty()) continue;
    const auto lines = OutputLines(console_.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << what << ": " << console_.out;
  }
  // The long list's cells: the item, where it came from, when.
  ASSERT_EQ(Run({"quarantine", "list", "--long"}), 0);
  const auto lines = OutputLines(console_.out);
  ASSERT_EQ(lines.size(), 1u) << console_.out;
  EXPECT_EQ(lines[0].rfind(kEscaped.substr(0, kEscaped.size() - 4) + ".txt.txt.zeq\t" + shown + "\t20", 0), 0u)
      << lines[0];
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), '\t'), 2);
  // The missing file of the last scan is named escaped on standard error.
  EXPECT_EQ(Run({"scan", file}), 2);
  EXPECT_EQ(console_.err, shown + ": 路径未找到！ !\n");
}

TEST_F(HostileNamesCliPosixTest, ProgramNamesAndListingFieldsAreEscaped) {
  StartHostileProgram();
  const std::string shown = folder_ / "kx\\nForged\\tprogram";
  const std::string pid = std::to_string(child_);

  ASSERT_EQ(Run({"processes", "--tsv"}), 0) << console_.err;
  ExpectNothingForged("processes --tsv");
  bool listed = false;
  for (const std::string& line : OutputLines(console_.out)) {
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 11) << line;
    listed = listed || line.rfind("kx\\nforged\\tprogram\t" + shown + "\t", 0) == 0;
  }
  EXPECT_TRUE(listed) << console_.out;
  ASSERT_EQ(Run({"processes"}), 0) << console_.err;
  ExpectNothingForged("processes");
  EXPECT_NE(console_.out.find(shown), std::string::npos) << console_.out;

  // The listing's own fields may hold anything but a line break.
  const std::string script = folder_ / "listing.sh";
  folder_.Write("listing.sh",
                "#!/bin/sh\nprintf '  TCP    10.0.0.5:1041    ev\\011il\\033[2J\\rForged:80    ESTABLISHED    " + pid +
                    "\\r\\n'\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ASSERT_EQ(Run({"connections", "--listing", script}), 0) << console_.err;
  ExpectNothingForged("connections");
  const auto lines = OutputLines(console_.out);
  ASSERT_EQ(lines.size(), 2u) << console_.out;
  EXPECT_EQ(lines[1], "TCP\t10.0.0.5:1041\tev\\til\\x1B[2J\\rForged:80\tESTABLISHED\t" + pid + "\t" + shown);
}

}  // namespace
