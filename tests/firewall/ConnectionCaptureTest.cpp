// The capture on the fake machine: the listing command, the byte limit and the cut
// last line, owners; the TCP table's count, closing a connection and blocking an owner.
#include <gtest/gtest.h>

#include <string>

#include "base/Text.h"
#include "firewall/engine/ConnectionCapture.h"
#include "firewall/engine/TcpEntries.h"
#include "platform/fake/FakePlatform.h"

namespace firewall {
namespace {

using platform::IpAddress;
using platform::TcpRow;
using platform::TcpState;

// The same path is added as a file in the fixture, given its output by SetPrinted and passed as
// the listing command, so the three uses have to agree.
constexpr const char* kPrinter = "C:\\Tests\\print-listing.exe";

// Builds one listing line in the form the parser reads: two leading blanks, fields set apart by
// four blanks, then CR LF. A pid of 7 after "ESTABLISHED" ends the line as "ESTABLISHED    7\r\n".
std::string Line(const std::string& local, const std::string& remote, const std::string& state, uint32_t pid) {
  return "  TCP    " + local + "    " + remote + "    " + state + "    " + std::to_string(pid) + "\r\n";
}

// The table lives as long as the test, so a second capture meets the records the first one left.
// The test of a command that cannot start depends on this to see them go.
class CaptureTest : public ::testing::Test {
 protected:
  CaptureTest() {
    EXPECT_TRUE(platform.fakeFiles().AddFile(kPrinter, "MZ").ok());
    EXPECT_TRUE(platform.fakeFiles().AddFile("C:\\Apps\\browser.exe", "MZ browser").ok());
    EXPECT_TRUE(platform.fakeFiles().AddFile("C:\\Apps\\server.exe", "MZ server").ok());
  }
  // Sets the command's output, then captures through that command. With hangs set the command does
  // not end in time and the capture reports TimedOut.
  CaptureStatus CaptureWith(const std::string& printed, bool hangs = false) {
    platform.fakeShell().SetPrinted(kPrinter, printed, hangs);
    return CaptureConnections(platform, table, ListingCommand{kPrinter, {}});
  }

  platform::fake::FakePlatform platform;
  ConnectionTable table;
};

// With std::nullopt in place of a command the capture reads the system's TCP rows. Four rows go in
// and three records come out: the TimeWait row has pid 0, so it belongs to no process and is left
// out.
TEST_F(CaptureTest, WithoutACommandTheSystemListingIsParsedAndOwnersResolved) {
  const uint32_t browser = platform.fakeProcesses().Start("C:\\Apps\\browser.exe");
  const uint32_t server = platform.fakeProcesses().Start("C:\\Apps\\server.exe");
  platform.fakeNetwork().SetRows({
      TcpRow{TcpState::Established, IpAddress::V4(10, 0, 0, 5), 1040, IpAddress::V4(10, 0, 0, 9), 443, browser},
      TcpRow{TcpState::Established, IpAddress::V4(10, 0, 0, 5), 1041, IpAddress::V4(10, 0, 0, 9), 80, browser},
      TcpRow{TcpState::Listen, IpAddress::V4(0, 0, 0, 0), 8080, IpAddress::V4(0, 0, 0, 0), 0, server},
      TcpRow{TcpState::TimeWait, IpAddress::V4(10, 0, 0, 5), 1039, IpAddress::V4(10, 0, 0, 9), 80, 0},
  });
  EXPECT_EQ(CaptureConnections(platform, table, std::nullopt), CaptureStatus::Complete);
  ASSERT_EQ(table.Count(), 3u);
  // Two connections of one program both carry its path.
  EXPECT_EQ(table[0].path, "C:\\Apps\\browser.exe");
  EXPECT_EQ(table[1].path, "C:\\Apps\\browser.exe");
  // The system's rows carry port numbers, so the text is a plain "80". A listing that names the
  // port "http" gives "80 (Http)" instead.
  EXPECT_EQ(table[1].remotePort, "80");
  // A listening record shows no path, but blocking still knows its program.
  EXPECT_EQ(table[2].state, "LISTENING");
  EXPECT_EQ(table[2].path, "");
  EXPECT_EQ(table[2].ownerPath, "C:\\Apps\\server.exe");
}

// No process 4242 was started on the fake machine, so the pid leads to no program. The record is
// kept all the same, with both paths empty.
TEST_F(CaptureTest, AnOwnerThatHasEndedKeepsAnEmptyPath) {
  const std::string listing = Line("10.0.0.5:1040", "10.0.0.9:80", "ESTABLISHED", 4242);
  EXPECT_EQ(CaptureWith(listing), CaptureStatus::Complete);
  ASSERT_EQ(table.Count(), 1u);
  EXPECT_EQ(table[0].path, "");
  EXPECT_EQ(table[0].ownerPath, "");
}

TEST_F(CaptureTest, TheCommandRunsByItsPathWithTheLimitAndTheDeadline) {
  EXPECT_EQ(CaptureWith(Line("1.2.3.4:5", "6.7.8.9:10", "ESTABLISHED", 7)), CaptureStatus::Complete);
  // Exactly one run is expected, and the ASSERT also keeps captures[0] below from reading past the
  // end.
  ASSERT_EQ(platform.fakeShell().captures.size(), 1u);
  EXPECT_EQ(platform.fakeShell().captures[0].program, kPrinter);
  EXPECT_EQ(platform.fakeShell().captures[0].keepBytes, kCaptureBytes);
  EXPECT_EQ(platform.fakeShell().captures[0].timeoutMs, kCommandTimeoutMs);
  EXPECT_EQ(table.Count(), 1u);
}

TEST_F(CaptureTest, ACommandThatCannotStartEmptiesTheTable) {
  // A good capture has to come first: the count of 0 after the failure then proves that the old
  // record was removed, not that there was none.
  ASSERT_EQ(CaptureWith(Line("1.2.3.4:5", "6.7.8.9:10", "ESTABLISHED", 7)), CaptureStatus::Complete);
  ASSERT_EQ(table.Count(), 1u);
  EXPECT_EQ(CaptureConnections(platform, table, ListingCommand{"C:\\Tests\\missing.exe", {}}),
            CaptureStatus::NotStarted);
  EXPECT_EQ(table.Count(), 0u);
  // The system's own listing can fail too and reports the same status. The table is already empty
  // here, so the status is what this step checks.
  platform.fakeNetwork().SetFails(true);
  EXPECT_EQ(CaptureConnections(platform, table, std::nullopt), CaptureStatus::NotStarted);
}

TEST_F(CaptureTest, OutputBeyondTheLimitLosesItsCutLastLineNotAPidsDigits) {
  // Lines of 40 bytes: byte 10,240 falls inside the pid of the 257th line.
  std::string listing;
  // One line is 40 bytes of text and 2 of CR LF, so 42 in all. Twice the limit is built to make
  // sure that the limit falls inside the text and not after its end.
  for (int i = 0; listing.size() < 2 * kCaptureBytes; ++i) listing += "  TCP 10.0.0.1:1000 10.0.0.2:80 EST 1480\r\n";
  // These two checks guard the arithmetic below. Changing the line's text without changing 42
  // fails the first, and a limit on a line boundary, where nothing would be cut, fails the second.
  ASSERT_EQ(listing.size() % 42, 0u);
  ASSERT_NE(kCaptureBytes % 42, 0u);
  EXPECT_EQ(CaptureWith(listing), CaptureStatus::Complete);
  EXPECT_EQ(table.Count(), kCaptureBytes / 42);
  // A record made from a cut line would show a shortened pid, such as 14 or 148, instead of 1480.
  for (size_t i = 0; i < table.Count(); ++i) ASSERT_EQ(table[i].processId, 1480u) << i;
}

TEST_F(CaptureTest, ACutInsideAChineseCharacterLeavesNoBrokenText) {
  const std::string line = *base::text::Utf8ToCp936("  TCP 10.0.0.1:1000 服务器:80 ESTABLISHED 1480\r\n");
  // The limit falls right after the first of the two bytes of "服".
  const size_t cutAt = line.find(*base::text::Utf8ToCp936("服")) + 1;
  // The padding, the whole lines and cutAt must add up to the limit exactly. The line has 48 bytes
  // in code page 936 and cutAt is 21, so for a limit of 1000 bytes whole would be 979 / 48 = 20
  // and the padding 979 - 960 = 19.
  const size_t whole = (kCaptureBytes - cutAt) / line.size();
  // The padding is made of line feeds because blank lines give no records and so leave the
  // expected count alone.
  std::string listing(kCaptureBytes - cutAt - whole * line.size(), '\n');
  // The extra lines make the output longer than the limit; the first of them is the one that gets
  // cut.
  for (size_t i = 0; i < whole + 3; ++i) listing += line;
  EXPECT_EQ(CaptureWith(listing), CaptureStatus::Complete);
  ASSERT_EQ(table.Count(), whole);
  EXPECT_EQ(table[whole - 1].remoteHost, "服务器");
}

// The last line has no line break and may stop in the middle of its pid. The parser alone would
// take "14" for a process id, so the capture has to drop the line before parsing.
TEST_F(CaptureTest, ACommandEndedAtTheDeadlineGivesItsWholeLines) {
  const std::string listing =
      Line("1.2.3.4:5", "6.7.8.9:10", "ESTABLISHED", 7) + "  TCP 1.2.3.4:6 6.7.8.9:10 ESTABLISHED 14";
  EXPECT_EQ(CaptureWith(listing, true), CaptureStatus::TimedOut);
  ASSERT_EQ(table.Count(), 1u);
  EXPECT_EQ(table[0].processId, 7u);
}

// The counter remembers the last count it could read and returns it when a read fails. Before the
// first good read that value is 0, which is why the same failure gives 0 at the start and 3 at the
// end.
TEST_F(CaptureTest, TheCountOfTheSystemTableSurvivesAFailedRead) {
  TcpEntryCounter counter(platform.network());
  platform.fakeNetwork().SetFails(true);
  EXPECT_EQ(counter.CountTcpEntries(), 0u);
  platform.fakeNetwork().SetFails(false);
  platform.fakeNetwork().SetRows({TcpRow{}, TcpRow{}, TcpRow{}});
  EXPECT_EQ(counter.CountTcpEntries(), 3u);
  platform.fakeNetwork().SetFails(true);
  EXPECT_EQ(counter.CountTcpEntries(), 3u);
}

// The first line names its port "http", which the table holds as "80 (Http)". Closing has to turn
// that back into the number 80 to match the system's row.
TEST_F(CaptureTest, CloseConnectionHandsNumericEndPointsToTheSystem) {
  const TcpRow web{TcpState::Established, IpAddress::V4(10, 0, 0, 5), 1025, IpAddress::V4(10, 0, 0, 9), 80, 7};
  const TcpRow named{TcpState::Established, IpAddress::V4(10, 0, 0, 5), 1026, IpAddress::V4(10, 0, 0, 9), 25, 7};
  platform.fakeNetwork().SetRows({web, named});
  ASSERT_EQ(CaptureWith(Line("10.0.0.5:1025", "10.0.0.9:http", "ESTABLISHED", 7) +
                        Line("10.0.0.5:1026", "mail.example:25", "ESTABLISHED", 7)),
            CaptureStatus::Complete);
  EXPECT_TRUE(CloseConnection(table, platform.network(), 0));
  // Comparing the whole row shows that both addresses, both ports and the rest were handed over as
  // the system knows them.
  EXPECT_EQ(platform.fakeNetwork().deleted, std::vector<TcpRow>{web});
  // A host name cannot be turned back into an address; positions past the count are no records.
  EXPECT_FALSE(CloseConnection(table, platform.network(), 1));
  EXPECT_FALSE(CloseConnection(table, platform.network(), 2));
  // The table keeps at most 2001 records, at positions 0 to 2000, so 2001 lies beyond its room and
  // not just beyond the two records in use.
  EXPECT_FALSE(CloseConnection(table, platform.network(), 2001));
  EXPECT_EQ(platform.fakeNetwork().deleted.size(), 1u);
}

// Sets up three running programs: this one, a browser with two connections and a server with a
// listening port. The base constructor has run by then, so the browser's and server's files
// already exist when they are started.
class BlockTest : public CaptureTest {
 protected:
  BlockTest() {
    EXPECT_TRUE(platform.fakeFiles().AddFile("C:\\Kestrix\\Kestrix.exe", "MZ us").ok());
    self = platform.fakeProcesses().Start("C:\\Kestrix\\Kestrix.exe");
    // Marks the first process as the caller itself, which the "ourselves" case needs in order to
    // be refused.
    platform.fakeProcesses().SetCurrentProcessId(self);
    owner = platform.fakeProcesses().Start("C:\\Apps\\browser.exe");
    other = platform.fakeProcesses().Start("C:\\Apps\\server.exe");
    platform.fakeNetwork().SetRows({
        TcpRow{TcpState::Established, IpAddress::V4(10, 0, 0, 5), 1025, IpAddress::V4(10, 0, 0, 9), 80, owner},
        TcpRow{TcpState::Listen, IpAddress::V4(0, 0, 0, 0), 8080, IpAddress::V4(0, 0, 0, 0), 0, other},
        TcpRow{TcpState::Established, IpAddress::V4(10, 0, 0, 5), 1026, IpAddress::V4(10, 0, 0, 9), 443, owner},
    });
  }
  uint32_t self = 0, owner = 0, other = 0;
};

// The recorded path differs from the started one in letter case alone and still counts as the same
// program. Two of the three rows belong to the owner, so one row is left.
TEST_F(BlockTest, ClosesEveryConnectionOfTheOwnerAndEndsIt) {
  const BlockOutcome outcome = BlockConnectionOwner(platform, owner, "c:\\apps\\BROWSER.EXE");
  EXPECT_EQ(outcome.result, BlockResult::Ended);
  EXPECT_EQ(outcome.connectionsClosed, 2u);
  EXPECT_EQ(platform.fakeNetwork().Rows().size(), 1u);
  EXPECT_FALSE(platform.fakeProcesses().IsRunning(owner));
  EXPECT_EQ(platform.fakeProcesses().ExitCodeOf(owner), 0u);
  EXPECT_TRUE(platform.fakeProcesses().IsRunning(other));
}

// A pid can pass to another program after the listing was taken, so the path is compared before
// anything is closed or ended. "another program now" shows it: the server's pid comes with the
// browser's path.
TEST_F(BlockTest, TouchesNothingUnlessThePidStillRunsTheRecordedProgram) {
  struct Case {
    const char* name;
    uint32_t pid;
    std::string executable;
  };
  for (const Case& c : {Case{"another program now", other, "C:\\Apps\\browser.exe"},
                        Case{"pid 0", 0, "C:\\Apps\\browser.exe"}, Case{"ourselves", self, "C:\\Kestrix\\Kestrix.exe"},
                        Case{"no program recorded", owner, ""}, Case{"gone", 999, "C:\\Apps\\browser.exe"}}) {
    SCOPED_TRACE(c.name);
    const BlockOutcome outcome = BlockConnectionOwner(platform, c.pid, c.executable);
    EXPECT_EQ(outcome.result, BlockResult::NotThatProgram);
    EXPECT_EQ(outcome.connectionsClosed, 0u);
  }
  // The cases share one machine, so these checks after the loop cover all five together: no row
  // was deleted and the three started processes still run.
  EXPECT_TRUE(platform.fakeNetwork().deleted.empty());
  EXPECT_EQ(platform.fakeProcesses().RunningCount(), 3u);
}

}  // namespace
}  // namespace firewall
