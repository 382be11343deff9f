// kestrix-cli's commands, output and exit codes, on real files.
#include "cli/Cli.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "CliFixture.h"
#include "base/Text.h"
#include "scanner/engine/TestFiles.h"
#include "signatures/engine/Fingerprint.h"
#include "support/TempFolder.h"

namespace {

// Each test runs whole command lines through the fixture's Run and then checks three things: the
// exit code, the exact text on the captured console and the files left in the temporary folder.
// State passes from one run to the next only through that folder, which holds the signature
// database, the quarantine and the log, so the order of runs inside a test matters. Run empties
// the console first, so output needed later has to be copied. Across the commands 0 means done, 1
// means a scan found something, and 2 means an error.
class CliTest : public cli::testing::CliFixture {};

TEST_F(CliTest, FingerprintPrintsOneLinePerFileAsGiven) {
  folder_.Write("a.bin", std::vector<uint8_t>(23000, 'A'));
  const std::string a = folder_ / "a.bin";
  const std::string missing = folder_ / "missing";
  EXPECT_EQ(Run({"fingerprint", a, missing}), 0);
  // The file that does not exist still gets a line with a fingerprint, and the exit code stays 0.
  // The path is printed exactly as it was given.
  EXPECT_EQ(console_.out, "260EC047 " + a + "\n17FFF7AB " + missing + "\n");
}

TEST_F(CliTest, ContainerEncodeWritesTheNineteenByteContainerOfAbc) {
  folder_.Write("abc", std::string("abc"));
  ASSERT_EQ(Run({"container", "encode", folder_ / "abc", folder_ / "abc.zeq"}), 0) << console_.err;
  EXPECT_EQ(folder_.Read("abc.zeq"), (std::vector<uint8_t>{0x48, 0x45, 0x33, 0x0D, 0x60, 0x03, 0x00, 0x00, 0x00, 0x03,
                                                           0x00, 0x61, 0x02, 0x62, 0x02, 0x63, 0x01, 0x0D, 0x0D}));
  // This reads the container the encode run has just written, so the two runs must keep their
  // order.
  ASSERT_EQ(Run({"container", "decode", folder_ / "abc.zeq", folder_ / "abc.out"}), 0) << console_.err;
  EXPECT_EQ(folder_.Read("abc.out"), folder_.Read("abc"));
}

TEST_F(CliTest, ContainerFailuresExitTwoWithOneLineOfText) {
  folder_.Write("bad.zeq", std::string("HE9\rxxxx"));
  EXPECT_EQ(Run({"container", "decode", folder_ / "bad.zeq", folder_ / "out"}), 2);
  EXPECT_EQ(console_.err,
            "HuffmanDecode(): The data either was not compressed with HE3 or is corrupt (identification string not "
            "found)\n");
  // The decode must fail before it creates its output; a leftover file here would look like a
  // result.
  EXPECT_FALSE(folder_.Exists("out"));
  EXPECT_EQ(Run({"container", "encode", folder_ / "missing", folder_ / "out"}), 2);
  // Run clears the console, so the one newline counted belongs to the failed encode alone.
  EXPECT_EQ(std::count(console_.err.begin(), console_.err.end(), '\n'), 1);
}

TEST_F(CliTest, SigAddThenListRoundTripsChineseNames) {
  ASSERT_EQ(Run({"sig", "add", "木马.灰鸽子", "1A2B", "后门"}), 0) << console_.err;
  ASSERT_EQ(Run({"sig", "add", "Test.Kestrix-Test-File", "260EC047"}), 0) << console_.err;
  ASSERT_EQ(Run({"sig", "list"}), 0) << console_.err;
  const std::string out = console_.out;
  // rfind with position 0 tests only the start of the text, so this means "begins with".
  ASSERT_EQ(out.rfind("count=2 date=", 0), 0u) << out;
  // The columns are not in the order of the arguments: the optional third argument comes second,
  // before the fingerprint. The leading newline ties the match to the start of a line, and the two
  // final tabs stand for empty columns.
  EXPECT_NE(out.find("\n木马.灰鸽子\t后门\t1A2B\t\t\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nTest.Kestrix-Test-File\t\t260EC047\t\t\n"), std::string::npos) << out;
  // The date is today's, as yyyy-mm-dd.
  const base::DateTime today = platform_->system().Now();
  // A four-digit year gives 16 characters with the newline, so 32 bytes leave room for the
  // terminator.
  char expected[32];
  std::snprintf(expected, sizeof expected, "date=%04d-%02d-%02d\n", today.year, today.month, today.day);
  EXPECT_NE(out.find(expected), std::string::npos) << out;
}

TEST_F(CliTest, DbOptionOverridesTheDatabasePath) {
  const std::string db = folder_ / "other.db";
  // --db is an option of the tool, so it stands before the command. The next two checks show that
  // the default database is not created beside the named one.
  ASSERT_EQ(Run({"--db", db, "sig", "add", "A.B", "1"}), 0) << console_.err;
  EXPECT_TRUE(folder_.Exists("other.db"));
  EXPECT_FALSE(folder_.Exists("Signature.ZEQGuard"));
}

TEST_F(CliTest, SigListOfAMissingDatabaseShowsTheLoadError) {
  // Nothing has been added yet, so the database file does not exist. That is an error, unlike a
  // file of zero bytes, which counts as an empty database.
  EXPECT_EQ(Run({"sig", "list"}), 2);
  EXPECT_EQ(console_.err, "Error 53 (File not found) in procedure GetData of Form Database\n");
}

TEST_F(CliTest, BadInvocationsExitTwoWithAUsageLine) {
  // The rows go from missing commands to missing operands to bad values. Among the fingerprints,
  // 01AB has a leading zero, abc is in lower case and 123456789 has nine digits, while 1A2B and
  // 260EC047 are accepted in other tests.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"--bogus", "sig", "list"},
      {"fingerprint"},
      {"container", "encode", "x"},
      {"container", "squash", "x", "y"},
      {"sig"},
      {"sig", "add", "Name"},
      {"sig", "add", "Name", "01AB"},
      {"sig", "add", "Name", "abc"},
      {"sig", "add", "Name", "123456789"},
      {"sig", "add", "", "1"},
  };
  for (const auto& args : cases) {
    EXPECT_EQ(Run(args), 2) << ::testing::PrintToString(args);
    EXPECT_NE(console_.err.find("usage: kestrix-cli"), std::string::npos) << ::testing::PrintToString(args);
  }
  // A damaged database is never overwritten by add.
  folder_.Write("Signature.ZEQGuard", std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Run({"sig", "add", "A", "1"}), 2);
  EXPECT_EQ(folder_.Read("Signature.ZEQGuard").size(), 12u);
}

TEST_F(CliTest, SigAddRefusesControlCharactersThatWouldBreakTheListLines) {
  // The explicit length 6 keeps the NUL inside "Nul\0in"; built from the literal alone, the string
  // would end after "Nul" and the case would test nothing.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"sig", "add", "Name\twith tab", "1"},
                                             {"sig", "add", "Name", "1", "two\nlines"},
                                             {"sig", "add", "Name\r", "1"},
                                             {"sig", "add", std::string("Nul\0in", 6), "1"},
                                             {"sig", "add", "Del\x7F", "1"}}) {
    EXPECT_EQ(Run(args), 2) << ::testing::PrintToString(args);
    EXPECT_NE(console_.err.find("control characters"), std::string::npos) << console_.err;
  }
  // None of the refused adds may have created the database, so the check has to come before any
  // writing.
  EXPECT_FALSE(folder_.Exists("Signature.ZEQGuard"));
}

TEST_F(CliTest, DoubleDashEndsTheOptions) {
  // After "--" the words "-h" and "--help" are plain values, here the name and the optional third
  // field.
  ASSERT_EQ(Run({"sig", "add", "--", "-h", "1A2B", "--help"}), 0) << console_.err;
  ASSERT_EQ(Run({"--", "sig", "list"}), 0) << console_.err;
  EXPECT_NE(console_.out.find("\n-h\t--help\t1A2B\t\t\n"), std::string::npos) << console_.out;
  folder_.Write("-h", std::vector<uint8_t>(23000, 'A'));
  const std::string dashed = folder_ / "-h";
  EXPECT_EQ(Run({"fingerprint", "--", dashed}), 0);
  EXPECT_EQ(console_.out, "260EC047 " + dashed + "\n");
  // Before "--" the help option still works.
  EXPECT_EQ(Run({"fingerprint", "-h", "--", "x"}), 0);
  EXPECT_EQ(console_.out.rfind("usage: kestrix-cli fingerprint", 0), 0u) << console_.out;
}

TEST_F(CliTest, AnEmptyDatabaseListsAddsAndScans) {
  // Zero bytes are read as a database with no records, so listing, scanning and adding all work on
  // it.
  folder_.Write("Signature.ZEQGuard", std::vector<uint8_t>{});
  ASSERT_EQ(Run({"sig", "list"}), 0) << console_.err;
  EXPECT_EQ(console_.out.rfind("count=0 date=", 0), 0u) << console_.out;
  // folder_ yields UTF-8 text; u8path converts it to the platform's own path encoding, which a
  // plain path constructor would not do on Windows.
  std::filesystem::create_directories(std::filesystem::u8path(folder_ / "empty"));
  EXPECT_EQ(Run({"scan", folder_ / "empty"}), 0) << console_.err;
  ASSERT_EQ(Run({"sig", "add", "A.B", "1"}), 0) << console_.err;
  ASSERT_EQ(Run({"sig", "list"}), 0);
  EXPECT_EQ(console_.out.rfind("count=1 date=", 0), 0u) << console_.out;
}

TEST_F(CliTest, SigAddLeavesADatabaseWithACutRecordAsItIs) {
  ASSERT_EQ(Run({"sig", "add", "A.B", "1"}), 0) << console_.err;
  ASSERT_EQ(Run({"sig", "add", "C.D", "2"}), 0) << console_.err;
  std::vector<uint8_t> bytes = folder_.Read("Signature.ZEQGuard");
  // Three bytes less leave the last record incomplete while the file before it stays intact.
  // Adding to it must fail, and the comparison at the end covers every byte, not just the size.
  bytes.resize(bytes.size() - 3);
  folder_.Write("Signature.ZEQGuard", bytes);
  EXPECT_EQ(Run({"sig", "add", "E.F", "3"}), 2);
  EXPECT_NE(console_.err.find("Error 62 (Input past end of file) in procedure PutData of Form Database\n"),
            std::string::npos)
      << console_.err;
  EXPECT_NE(console_.err.find("it was left as it is"), std::string::npos) << console_.err;
  EXPECT_EQ(folder_.Read("Signature.ZEQGuard"), bytes);
}

TEST_F(CliTest, HelpForTheToolAndEachCommand) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_NE(console_.out.find("fingerprint FILE..."), std::string::npos);
  EXPECT_NE(console_.out.find("help [COMMAND]"), std::string::npos);
  // A copy, because the following runs empty the console; the help command is compared with it
  // further down.
  const std::string toolHelp = console_.out;
  for (const char* command : {"fingerprint", "container", "sig", "scan", "quarantine", "connections", "kill"}) {
    EXPECT_EQ(Run({command, "--help"}), 0) << command;
    EXPECT_EQ(console_.out.rfind(std::string("usage: kestrix-cli ") + command, 0), 0u) << console_.out;
    // "help COMMAND" gives the same text.
    const std::string commandHelp = console_.out;
    EXPECT_EQ(Run({"help", command}), 0) << command << console_.err;
    EXPECT_EQ(console_.out, commandHelp) << command;
    EXPECT_EQ(console_.err, "") << command;
  }
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"help"}, {"help", "--help"}}) {
    EXPECT_EQ(Run(args), 0) << ::testing::PrintToString(args);
    EXPECT_EQ(console_.out, toolHelp) << ::testing::PrintToString(args);
  }
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"help", "frobnicate"}, {"help", "scan", "sig"}}) {
    EXPECT_EQ(Run(args), 2) << ::testing::PrintToString(args);
    EXPECT_EQ(console_.out, "") << ::testing::PrintToString(args);
    EXPECT_NE(console_.err.find("usage: kestrix-cli help [COMMAND]"), std::string::npos) << console_.err;
  }
  // Run again on its own so that the start of the message can be checked: the unknown command is
  // named before the usage text.
  EXPECT_EQ(Run({"help", "frobnicate"}), 2);
  EXPECT_EQ(console_.err.rfind("kestrix-cli help: unknown command frobnicate\n", 0), 0u) << console_.err;
}

// --- scan, quarantine and testfile --------------------------------------------------

class CliScanTest : public CliTest {
 protected:
  // Gives each scan test the same start: a database with the test files' signatures, those files
  // in scan/sub, and a harmless scan/clean.txt. A failed ASSERT here keeps the test body from
  // running.
  void SetUp() override {
    // The test files, listed in a database of this test's own.
    for (const scanner::TestFile& file : scanner::KestrixTestFiles()) {
      // The fingerprint is computed from the content instead of written out, so the database
      // matches the files even if their content changes.
      ASSERT_EQ(Run({"sig", "add", std::string(file.threatName), signatures::FingerprintOfHead(file.content)}), 0)
          << console_.err;
    }
    ASSERT_EQ(Run({"testfile", folder_ / "scan/sub"}), 0) << console_.err;
    folder_.Write("scan/clean.txt", std::string("nothing to see"));
  }
  // Builds the path as a scan of folder_ / "scan" prints it: only the slashes in the relative part
  // are turned into the platform's separator, and the prefix stays as the folder gave it. Native
  // converts the whole path instead.
  std::string Joined(const std::string& relative) const {
    std::string path = folder_ / "scan";
    for (const char ch : relative) path += ch == '/' ? platform_->files().Separator() : ch;
    return path;
  }
  /// A path under the test's folder in the platform's own form.
  std::string Native(const std::string& relative) const {
    std::string path = folder_ / relative;
    std::replace(path.begin(), path.end(), '/', platform_->files().Separator());
    return path;
  }
  // Splits at line feeds and drops whatever follows the last one, so "a\nb" gives just "a". A
  // carriage return stays at the end of its line, which the log checks rely on.
  std::vector<std::string> Lines(const std::string& text) const {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }
};

TEST_F(CliScanTest, ScanPrintsEachDetectionThenTheCountsAndExitsOne) {
  ASSERT_EQ(Run({"scan", folder_ / "scan"}), 1) << console_.err;
  std::vector<std::string> lines = Lines(console_.out);
  ASSERT_EQ(lines.size(), 5u) << console_.out;
  // The order in which the walk meets files is not fixed, so the two detections are sorted before
  // comparing. The three count lines always come last and keep their places.
  std::vector<std::string> detections(lines.begin(), lines.begin() + 2);
  std::sort(detections.begin(), detections.end());
  EXPECT_EQ(detections, (std::vector<std::string>{Joined("/sub/kestrix-test-file.txt: Test.Kestrix-Test-File FOUND"),
                                                  Joined("/sub/kestrix-test-page.htm: Test.Kestrix-Test-Page FOUND")}));
  // Folders count as objects too: three files and the folder sub make 4. The scanned folder itself
  // is not counted, so there is 1 folder.
  EXPECT_EQ(lines[2], "Scanned objects: 4");
  EXPECT_EQ(lines[3], "Scanned folders: 1");
  EXPECT_EQ(lines[4], "Infected files: 2");
}

TEST_F(CliScanTest, ACleanTreeExitsZeroAndAMissingPathOrDatabaseExitsTwo) {
  std::filesystem::create_directories(std::filesystem::u8path(folder_ / "clean"));
  folder_.Write("clean/a.exe", std::string(30000, 'x'));
  EXPECT_EQ(Run({"scan", folder_ / "clean"}), 0);
  EXPECT_EQ(console_.out, "Scanned objects: 1\nScanned folders: 0\nInfected files: 0\n");
  // A path that is not there gives 2 and not 0, so a mistyped path cannot pass for a clean result.
  EXPECT_EQ(Run({"scan", folder_ / "missing"}), 2);
  EXPECT_EQ(console_.err, folder_ / "missing" + ": 路径未找到！ !\n");
  EXPECT_EQ(Run({"scan", ""}), 2);
  EXPECT_EQ(Run({"--db", folder_ / "none.db", "scan", folder_ / "scan"}), 2);
  EXPECT_EQ(console_.err, "Error 53 (File not found) in procedure GetData of Form Database\n");
  EXPECT_EQ(Run({"scan"}), 2);
  EXPECT_EQ(Run({"scan", "--bogus", folder_ / "scan"}), 2);
}

TEST_F(CliScanTest, FilesAndSeveralPathsAddUpAndANamedFileIsAlwaysFingerprinted) {
  // A type the walk never fingerprints: named on the command line, it is.
  const auto files = scanner::KestrixTestFiles();
  std::filesystem::create_directories(std::filesystem::u8path(folder_ / "loose"));
  folder_.Write("loose/renamed.bin", files[0].content);
  const std::string renamed = Native("loose/renamed.bin");
  const std::string found = ": " + std::string(files[0].threatName) + " FOUND";
  struct Case {
    std::vector<std::string> paths;
    int exit;
    std::vector<std::string> lines;  ///< detections, sorted, then the counts
    std::string err;
  };
  // The first two rows differ only in how the same file is reached. Through its folder it counts
  // as an object but is not matched, so the exit code is 0; named directly it is found, and the
  // code is 1. In the last row the missing paths win over the detection, giving 2.
  const std::vector<Case> cases = {
      {{Native("loose")}, 0, {"Scanned objects: 1", "Scanned folders: 0", "Infected files: 0"}, ""},
      {{renamed}, 1, {renamed + found, "Scanned objects: 1", "Scanned folders: 0", "Infected files: 1"}, ""},
      {{Native("scan/clean.txt")}, 0, {"Scanned objects: 1", "Scanned folders: 0", "Infected files: 0"}, ""},
      {{Native("scan"), renamed},
       1,
       {renamed + found, Joined("/sub/kestrix-test-file.txt: Test.Kestrix-Test-File FOUND"),
        Joined("/sub/kestrix-test-page.htm: Test.Kestrix-Test-Page FOUND"), "Scanned objects: 5", "Scanned folders: 1",
        "Infected files: 3"},
       ""},
      // A PATH that names nothing is an error, and the others are still scanned.
      {{Native("gone"), renamed, Native("gone2")},
       2,
       {renamed + found, "Scanned objects: 1", "Scanned folders: 0", "Infected files: 1"},
       Native("gone") + ": 路径未找到！ !\n" + Native("gone2") + ": 路径未找到！ !\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"scan"};
    args.insert(args.end(), c.paths.begin(), c.paths.end());
    EXPECT_EQ(Run(args), c.exit) << ::testing::PrintToString(c.paths) << console_.err;
    std::vector<std::string> lines = Lines(console_.out);
    // Sorts the detections and leaves the three count lines at the end alone. The minimum guards
    // short output: with two lines the range is empty, where a fixed 3 would step before the
    // beginning.
    std::sort(lines.begin(), lines.end() - std::min<size_t>(3, lines.size()));
    EXPECT_EQ(lines, c.lines) << ::testing::PrintToString(c.paths);
    EXPECT_EQ(console_.err, c.err) << ::testing::PrintToString(c.paths);
  }
}

// PATHs that overlap make one scan: every file is looked at, counted, reported and
// quarantined once, and a PATH an earlier one has dealt with is no error.
TEST_F(CliScanTest, OverlappingPathsAreLookedAtOnce) {
  ASSERT_EQ(Run({"scan", folder_ / "scan"}), 1) << console_.err;
  // The output of a plain scan is the measure for all the overlapping ones: the same lines and the
  // same counts.
  const std::string alone = console_.out;
  const std::string file = Native("scan/sub/kestrix-test-file.txt");
  for (const std::vector<std::string>& paths : std::vector<std::vector<std::string>>{
           {Native("scan"), Native("scan")},
           {Native("scan"), Native("scan/sub")},
           {Native("scan/sub"), Native("scan")},
           {Native("scan"), file},
           {file, Native("scan"), file},
           {Native("scan"), Native("scan/sub/../"), Native("scan/sub/..")},
       }) {
    std::vector<std::string> args = {"scan"};
    args.insert(args.end(), paths.begin(), paths.end());
    EXPECT_EQ(Run(args), 1) << ::testing::PrintToString(paths) << console_.err;
    // The order of the paths changes the order of the detections, so both sides are sorted whole,
    // counts included.
    std::vector<std::string> lines = Lines(console_.out), expected = Lines(alone);
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected) << ::testing::PrintToString(paths);
    EXPECT_EQ(console_.err, "") << ::testing::PrintToString(paths);
  }

  // The walk of the first PATH moves the file into quarantine; the second PATH names
  // it, now gone, and is done, not missing.
  ASSERT_EQ(Run({"scan", "--quarantine", Native("scan"), file}), 1) << console_.err;
  EXPECT_EQ(console_.err, "");
  // The quarantine name is the file name, its extension once more, and ".zeq":
  // kestrix-test-file.txt becomes kestrix-test-file.txt.txt.zeq.
  EXPECT_NE(console_.out.find(file + ": Test.Kestrix-Test-File FOUND, quarantined as kestrix-test-file.txt.txt.zeq\n"),
            std::string::npos)
      << console_.out;
  EXPECT_NE(console_.out.find("Infected files: 2\n"), std::string::npos) << console_.out;
  EXPECT_FALSE(folder_.Exists("scan/sub/kestrix-test-file.txt"));
  ASSERT_EQ(Run({"quarantine", "list"}), 0);
  EXPECT_EQ(console_.out, "kestrix-test-file.txt.txt.zeq\nkestrix-test-page.htm.htm.zeq\n");
  // A file never there is still missing.
  EXPECT_EQ(Run({"scan", Native("scan"), Native("scan/sub/typo.txt")}), 2);
  EXPECT_EQ(console_.err, Native("scan/sub/typo.txt") + ": 路径未找到！ !\n");
}

TEST_F(CliScanTest, ANamedFileIsQuarantinedAndAPathThroughAFileNamesNothing) {
  const auto files = scanner::KestrixTestFiles();
  std::filesystem::create_directories(std::filesystem::u8path(folder_ / "loose"));
  folder_.Write("loose/renamed.bin", files[0].content);
  // The extension .bin is passed over by a walk, so this shows that naming the file is enough to
  // have it matched and moved.
  ASSERT_EQ(Run({"scan", "--quarantine", Native("loose/renamed.bin")}), 1) << console_.err;
  EXPECT_NE(console_.out.find(", quarantined as renamed.bin.bin.zeq\n"), std::string::npos) << console_.out;
  EXPECT_FALSE(folder_.Exists("loose/renamed.bin"));
  // A file used as a folder names nothing.
  EXPECT_EQ(Run({"scan", Native("scan/clean.txt/inner.txt")}), 2);
  EXPECT_NE(console_.err.find("路径未找到"), std::string::npos) << console_.err;
}

TEST_F(CliScanTest, QuarantineRoundTripWithTheLogLines) {
  ASSERT_EQ(Run({"scan", "--quarantine", folder_ / "scan"}), 1) << console_.err;
  EXPECT_NE(console_.out.find(Joined("/sub/kestrix-test-file.txt: Test.Kestrix-Test-File FOUND, quarantined as "
                                     "kestrix-test-file.txt.txt.zeq\n")),
            std::string::npos)
      << console_.out;
  EXPECT_FALSE(folder_.Exists("scan/sub/kestrix-test-file.txt"));
  EXPECT_TRUE(folder_.Exists("scan/clean.txt"));

  ASSERT_EQ(Run({"quarantine", "list"}), 0);
  EXPECT_EQ(console_.out, "kestrix-test-file.txt.txt.zeq\nkestrix-test-page.htm.htm.zeq\n");

  ASSERT_EQ(Run({"quarantine", "restore", "kestrix-test-file.txt.txt.zeq"}), 0) << console_.err;
  // Without --to-origin an item is unpacked inside the quarantine folder, under its own name less
  // the ".zeq".
  const std::string restored = Native("Quarantine/kestrix-test-file.txt.txt");
  EXPECT_EQ(console_.out, "kestrix-test-file.txt.txt.zeq: restored as " + restored + "\n");
  const auto files = scanner::KestrixTestFiles();
  EXPECT_EQ(folder_.Read("Quarantine/kestrix-test-file.txt.txt"), files[0].content);

  // Only the folder's own items can be named.
  EXPECT_EQ(Run({"quarantine", "delete", "../Signature.ZEQGuard"}), 2);
  EXPECT_EQ(console_.err, "文件没有找到或者没有选择文件.\n");
  EXPECT_TRUE(folder_.Exists("Signature.ZEQGuard"));
  ASSERT_EQ(Run({"quarantine", "delete", "kestrix-test-page.htm.htm.zeq"}), 0) << console_.err;
  EXPECT_EQ(console_.out, "kestrix-test-page.htm.htm.zeq: deleted\n");

  const auto log = folder_.Read("Log/ZEQ_log.txt");
  // The log is kept in code page 936, so it is converted to UTF-8 before it is compared with the
  // literals here.
  const std::string text = base::text::Cp936ToUtf8Lossy(std::string(log.begin(), log.end()));
  const auto lines = Lines(text);
  // One line for the restore and one for the delete. Neither the scan that quarantined the files
  // nor the refused delete has written any.
  ASSERT_EQ(lines.size(), 2u) << text;
  // The \r is still there because Lines cuts at the line feed only; it shows that the entry ends
  // right after the item's name.
  EXPECT_NE(lines[0].find("      从隔离目录中还原  kestrix-test-file.txt.txt.zeq\r"), std::string::npos);
  EXPECT_NE(lines[1].find("      从隔离目录中清除   kestrix-test-page.htm.htm.zeq\r"), std::string::npos);

  folder_.Write("Quarantine/extra.exe.exe.zeq", std::string("HE0\rx"));
  ASSERT_EQ(Run({"quarantine", "delete-all"}), 0);
  EXPECT_EQ(console_.out, "所有对象已经清除.\n");
  ASSERT_EQ(Run({"quarantine", "list"}), 0);
  EXPECT_EQ(console_.out, "");
}

TEST_F(CliScanTest, QuarantinedFilesGoBackToWhereTheyCameFrom) {
  const auto files = scanner::KestrixTestFiles();
  std::filesystem::create_directories(std::filesystem::u8path(folder_ / "来源/子目录"));
  folder_.Write("来源/子目录/病毒.txt", files[0].content);
  folder_.Write("来源/taken.txt", files[0].content);
  ASSERT_EQ(Run({"scan", "--quarantine", Native("来源")}), 1) << console_.err;
  ASSERT_EQ(Run({"quarantine", "list", "--long"}), 0) << console_.err;
  const std::vector<std::string> lines = Lines(console_.out);
  ASSERT_EQ(lines.size(), 2u) << console_.out;
  // The long listing gives name, origin and time, split by tabs. The time changes with each run,
  // so only the "20" that begins its year is checked.
  EXPECT_EQ(lines[0].rfind("taken.txt.txt.zeq\t" + Native("来源/taken.txt") + "\t20", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("病毒.txt.txt.zeq\t" + Native("来源/子目录/病毒.txt") + "\t20", 0), 0u) << lines[1];

  // The folder is gone and another file has taken the other name.
  std::filesystem::remove_all(std::filesystem::u8path(folder_ / "来源/子目录"));
  folder_.Write("来源/taken.txt", std::string("someone else's"));
  ASSERT_EQ(Run({"quarantine", "restore", "病毒.txt.txt.zeq", "--to-origin"}), 0) << console_.err;
  EXPECT_EQ(console_.out, "病毒.txt.txt.zeq: restored as " + Native("来源/子目录/病毒.txt") + "\n");
  EXPECT_EQ(folder_.Read("来源/子目录/病毒.txt"), files[0].content);
  ASSERT_EQ(Run({"quarantine", "restore", "--to-origin", "taken.txt.txt.zeq"}), 0) << console_.err;
  // The old name is in use, so the restored file gets " (2)" before its extension. The checks that
  // follow make sure the file now holding the name keeps its own content.
  EXPECT_EQ(console_.out, "taken.txt.txt.zeq: restored as " + Native("来源/taken (2).txt") + "\n");
  EXPECT_EQ(folder_.Read("来源/taken (2).txt"), files[0].content);
  EXPECT_EQ(folder_.Read("来源/taken.txt"),
            std::vector<uint8_t>({'s', 'o', 'm', 'e', 'o', 'n', 'e', ' ', 'e', 'l', 's', 'e', '\'', 's'}));
  ASSERT_EQ(Run({"quarantine", "list"}), 0);
  EXPECT_EQ(console_.out, "");
  // A restore to the origin removes the record together with the item. A record left behind could
  // later be taken for that of a new item with the same name.
  EXPECT_FALSE(folder_.Exists("Quarantine/Origins/taken.txt.txt.zeq.origin"));

  // An item without a record: refused, kept; a record without an item: no item to name.
  folder_.Write("Quarantine/old.exe.exe.zeq", std::string("HE3\rold"));
  EXPECT_EQ(Run({"quarantine", "restore", "old.exe.exe.zeq", "--to-origin"}), 2);
  EXPECT_EQ(console_.err, "old.exe.exe.zeq: where it came from was not recorded; restore it without --to-origin\n");
  EXPECT_TRUE(folder_.Exists("Quarantine/old.exe.exe.zeq"));
  ASSERT_EQ(Run({"quarantine", "list", "--long"}), 0);
  EXPECT_EQ(console_.out, "old.exe.exe.zeq\t\t\n");
  folder_.Write("Quarantine/Origins/ghost.exe.exe.zeq.origin", std::string("path=/tmp/ghost.exe\n"));
  EXPECT_EQ(Run({"quarantine", "restore", "ghost.exe.exe.zeq", "--to-origin"}), 2);
  EXPECT_EQ(console_.err, "文件没有找到或者没有选择文件.\n");
  // Each option belongs to its own subcommand: --to-origin to restore, --long to list. Elsewhere
  // it is refused, not ignored.
  EXPECT_EQ(Run({"quarantine", "list", "--to-origin"}), 2);
  EXPECT_EQ(Run({"quarantine", "delete", "old.exe.exe.zeq", "--long"}), 2);
}

TEST_F(CliScanTest, AQuarantineFolderThatCannotBeListedIsAnError) {
  // A file with the folder's name makes the listing fail. That must not look like an empty
  // quarantine, which prints nothing and exits with 0.
  folder_.Write("Quarantine", std::string("a file in the folder's place"));
  EXPECT_EQ(Run({"quarantine", "list"}), 2);
  EXPECT_EQ(console_.out, "");
  EXPECT_NE(console_.err.find(Native("Quarantine") + ": cannot be read ("), std::string::npos) << console_.err;
  EXPECT_EQ(Run({"quarantine", "delete-all"}), 2);
  EXPECT_EQ(console_.out, "");
  EXPECT_NE(console_.err.find("cannot be read"), std::string::npos) << console_.err;
  EXPECT_TRUE(folder_.Exists("Quarantine"));
}

TEST_F(CliScanTest, ALogThatCannotBeWrittenIsAWarningAndTheDeleteCounts) {
  ASSERT_EQ(Run({"scan", "--quarantine", folder_ / "scan"}), 1) << console_.err;
  std::filesystem::create_directories(std::filesystem::u8path(folder_ / "Log"));
  folder_.Write("Log/ZEQ_log.txt", std::string());
  ASSERT_TRUE(platform_->files().SetAttributes(Native("Log/ZEQ_log.txt"), platform::attr::ReadOnly).ok());
  // The read-only log makes the write fail, but the item is already gone, so the exit code stays 0
  // and the trouble is only reported on the error stream.
  EXPECT_EQ(Run({"quarantine", "delete", "kestrix-test-page.htm.htm.zeq"}), 0);
  EXPECT_EQ(console_.out, "kestrix-test-page.htm.htm.zeq: deleted\n");
  EXPECT_EQ(console_.err, "warning: the log could not be written (Permission denied)\n");
  EXPECT_FALSE(folder_.Exists("Quarantine/kestrix-test-page.htm.htm.zeq"));
  // A delete that fails writes no line at all.
  ASSERT_TRUE(platform_->files().SetAttributes(Native("Log/ZEQ_log.txt"), 0).ok());
  // The log can be written again at this point, so its staying empty is due to the failed delete
  // and not to the attribute.
  EXPECT_EQ(Run({"quarantine", "delete", "missing.exe.exe.zeq"}), 2);
  EXPECT_TRUE(folder_.Read("Log/ZEQ_log.txt").empty());
}

TEST_F(CliScanTest, ADetectionThatCannotBeQuarantinedMakesTheScanExitTwo) {
  // A link is fingerprinted through its target, but quarantine takes files only.
  const auto files = scanner::KestrixTestFiles();
  std::filesystem::create_directories(std::filesystem::u8path(folder_ / "linked"));
  // The target lies outside the scanned folder, so the link is the only way the scan can reach it.
  folder_.Write("target.bin", files[0].content);
  std::error_code linked;
  std::filesystem::create_symlink(std::filesystem::u8path(folder_ / "target.bin"),
                                  std::filesystem::u8path(folder_ / "linked/alias.txt"), linked);
  // Making a symbolic link can need special rights, on Windows for one, so the test is skipped
  // there instead of failing.
  if (linked) GTEST_SKIP() << "cannot make a link here";
  // The file is detected, which alone would give 1, but a detection that stays in place raises the
  // code to 2.
  EXPECT_EQ(Run({"scan", "--quarantine", folder_ / "linked"}), 2);
  EXPECT_NE(console_.out.find(Native("linked/alias.txt") + ": " + std::string(files[0].threatName) +
                              " FOUND, not quarantined: not the file that matched (not a file"),
            std::string::npos)
      << console_.out;
  EXPECT_EQ(folder_.Read("target.bin"), files[0].content);
}

TEST_F(CliScanTest, TestfileCreatesTheFolderAndNamesWhatItWrote) {
  ASSERT_EQ(Run({"testfile", folder_ / "new"}), 0) << console_.err;
  // Both paths are printed in a fixed order, one to a line, so this output is compared without
  // sorting.
  EXPECT_EQ(console_.out, Native("new/kestrix-test-file.txt") + "\n" + Native("new/kestrix-test-page.htm") + "\n");
  EXPECT_EQ(Run({"testfile"}), 2);
}

}  // namespace
