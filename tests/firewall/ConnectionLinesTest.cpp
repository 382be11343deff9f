// The listing parser on captured listings: which lines become records, and how a
// line's fields are read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Text.h"
#include "firewall/engine/ConnectionLines.h"

namespace firewall {
namespace {

// What the English Windows prints for "netstat -o".
const std::string kEnglishListing =
    "\r\n"
    "Active Connections\r\n"
    "\r\n"
    "  Proto  Local Address          Foreign Address        State           PID\r\n"
    "  TCP    192.168.0.2:1034       10.1.2.3:http          ESTABLISHED     1480\r\n"
    "  TCP    10.0.0.5:1040          10.0.0.9:https         ESTABLISHED     2212\r\n"
    "  TCP    127.0.0.1:80           127.0.0.1:80           TIME_WAIT       0\r\n"
    "  TCP    0.0.0.0:135            WORKSTATION:0          LISTENING       904\r\n"
    "  TCP    [::1]:445              [fe80::1%4]:50110      ESTABLISHED     4\r\n"
    "  TCP    192.168.0.2:http       www.example.com:1025   CLOSE_WAIT      77\r\n";

// The parsed fields in the order of the listing's columns. The path is left out because Parsed
// checks it for each record.
struct Fields {
  std::string localAddress, localPort, remoteHost, remotePort, state;
  uint32_t processId;
};

// Parses into a fresh table, so nothing from an earlier call can show up in the result. The path
// must be empty because the parser works on text alone and looks up no owners.
std::vector<Fields> Parsed(const std::string& text) {
  ConnectionTable table;
  ParseConnectionLines(text, table);
  std::vector<Fields> rows;
  for (size_t i = 0; i < table.Count(); ++i) {
    const ConnectionRecord& r = table[i];
    // EXPECT and not ASSERT, since an ASSERT can be used only in a function that returns void.
    EXPECT_EQ(r.path, "");
    rows.push_back({r.localAddress, r.localPort, r.remoteHost, r.remotePort, r.state, r.processId});
  }
  return rows;
}

// Compares row by row, in order. The ASSERT on the sizes leaves this helper before the loop could
// index past the shorter list, but the calling test goes on.
void ExpectRows(const std::string& text, const std::vector<Fields>& expected) {
  const auto rows = Parsed(text);
  ASSERT_EQ(rows.size(), expected.size()) << text;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(rows[i].localAddress, expected[i].localAddress);
    EXPECT_EQ(rows[i].localPort, expected[i].localPort);
    EXPECT_EQ(rows[i].remoteHost, expected[i].remoteHost);
    EXPECT_EQ(rows[i].remotePort, expected[i].remotePort);
    EXPECT_EQ(rows[i].state, expected[i].state);
    EXPECT_EQ(rows[i].processId, expected[i].processId);
  }
}

// Six TCP lines give five records, as the TIME_WAIT line has pid 0. Host and port part at the last
// colon, so "[fe80::1%4]:50110" gives "[fe80::1%4]" and "50110" although the address has colons of
// its own.
TEST(ConnectionLinesTest, AWindowsListingGivesOneRecordPerOwnedConnectionInLineOrder) {
  ExpectRows(kEnglishListing, {{"192.168.0.2", "1034", "10.1.2.3", "80 (Http)", "ESTABLISHED", 1480},
                               {"10.0.0.5", "1040", "10.0.0.9", "80 (Http)", "ESTABLISHED", 2212},
                               {"0.0.0.0", "135", "WORKSTATION", "0", "LISTENING", 904},
                               {"[::1]", "445", "[fe80::1%4]", "50110", "ESTABLISHED", 4},
                               // The local port keeps its service name: only the remote one is replaced.
                               {"192.168.0.2", "http", "www.example.com", "1025", "CLOSE_WAIT", 77}});
}

// One text and the number of records it must give. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores.
struct LineCase {
  const char* name;
  std::string text;
  size_t records;
};

class ConnectionLineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConnectionLineCases, KeepsOnlyLinesWithAProcessIdOfDigits) {
  EXPECT_EQ(Parsed(GetParam().text).size(), GetParam().records);
}

// The cases pin the edges of the rule. 4294967295 is the largest pid that fits 32 bits and is
// kept, while 4294967296 is dropped and does not wrap round to 0. A line must begin with a blank,
// tabs do not part fields, and a missing line break at the end does no harm.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConnectionLineCases,
    ::testing::Values(
        LineCase{"TitlesAndHeadingsOnly",
                 "\r\nActive Connections\r\n\r\n  Proto  Local Address  Foreign Address  State  PID\r\n", 0},
        LineCase{"Empty", "", 0}, LineCase{"BlankLines", "\r\n\r\n   \r\n\r\n", 0},
        LineCase{"PidZero", "  TCP    1.2.3.4:5    6.7.8.9:10    TIME_WAIT    0\r\n", 0},
        LineCase{"PidWithLetters", "  TCP    1.2.3.4:5    6.7.8.9:10    ESTABLISHED    12ab\r\n", 0},
        LineCase{"PidSigned", "  TCP    1.2.3.4:5    6.7.8.9:10    ESTABLISHED    +12\r\n", 0},
        LineCase{"PidBeyond32Bits", "  TCP    1.2.3.4:5    6.7.8.9:10    ESTABLISHED    4294967296\r\n", 0},
        LineCase{"PidAt32Bits", "  TCP    1.2.3.4:5    6.7.8.9:10    ESTABLISHED    4294967295\r\n", 1},
        LineCase{"NoPidColumn", "  TCP    1.2.3.4:5    6.7.8.9:10    ESTABLISHED\r\n", 0},
        LineCase{"NoLeadingBlank", "TCP 1.2.3.4:5 6.7.8.9:10 ESTABLISHED 12\r\n", 0},
        LineCase{"TabsAreNoBlanks", "  TCP\t1.2.3.4:5\t6.7.8.9:10\tESTABLISHED\t12\r\n", 0},
        LineCase{"LastLineWithoutLineBreak", "  TCP    1.2.3.4:5    6.7.8.9:10    ESTABLISHED    12", 1},
        LineCase{"LineFeedsAlone",
                 "  TCP 1.2.3.4:5 6.7.8.9:10 ESTABLISHED 12\n  TCP 1.2.3.4:6 6.7.8.9:10 ESTABLISHED 13\n", 2},
        // A pid cut by the capture's byte limit is not taken for a smaller one (the
        // capture drops such a line; the parser alone still refuses a half-read "14").
        LineCase{"CutLastLine", "  TCP 1.2.3.4:5 6.7.8.9:10 ESTABLISHED 1480\r\n  TCP 1.2.3.4:6 6.7.8.9:10 EST", 1}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return param.param.name; });

// With no colon to part them, the whole text goes to the port and the host stays empty: "*"
// becomes host "" and port "*".
TEST(ConnectionLinesTest, AnEndPointWithoutAColonIsAllPort) {
  ExpectRows("  TCP    localhost    *    LISTENING    8\r\n", {{"", "localhost", "", "*", "LISTENING", 8}});
}

TEST(ConnectionLinesTest, KeepsTheFirst2001ConnectionsOfALongListing) {
  std::string text = "\r\nActive Connections\r\n\r\n  Proto  Local Address  Foreign Address  State  PID\r\n";
  // Local port and pid both equal the line's number, so a record tells which line it came from.
  for (int i = 1; i <= 2002; ++i)
    text +=
        "  TCP    10.0.0.1:" + std::to_string(i) + "    10.0.0.2:80    ESTABLISHED    " + std::to_string(i) + "\r\n";
  ConnectionTable table;
  ParseConnectionLines(text, table);
  ASSERT_EQ(table.Count(), 2001u);
  EXPECT_EQ(table[0].processId, 1u);
  EXPECT_EQ(table[2000].processId, 2001u);
  EXPECT_EQ(table[2000].localPort, "2001");
}

// One table is parsed into three times, with 5, 1 and 0 records. Each parse sets the count anew,
// so readers must stay below Count() and not judge a position by what it holds.
TEST(ConnectionLinesTest, AShorterCaptureLeavesTheStalePositionsOutOfTheCount) {
  ConnectionTable table;
  ParseConnectionLines(kEnglishListing, table);
  ASSERT_EQ(table.Count(), 5u);
  ParseConnectionLines("  TCP 1.2.3.4:5 6.7.8.9:10 SYN_SENT 99\r\n", table);
  ASSERT_EQ(table.Count(), 1u);
  EXPECT_EQ(table[0].state, "SYN_SENT");
  // Empty text is a valid listing with no connections; it must bring the count back to 0 and not
  // leave the earlier record.
  ParseConnectionLines("", table);
  EXPECT_EQ(table.Count(), 0u);
}

TEST(ConnectionLinesTest, AChineseListingInCodePage936ParsesLikeTheEnglishOne) {
  // "活动连接" and the Chinese headings, as the system's ANSI bytes.
  const std::string gbk = *base::text::Utf8ToCp936(
      "\r\n活动连接\r\n\r\n  协议  本地地址          外部地址        状态           PID\r\n"
      "  TCP    192.168.1.9:49152      202.108.22.5:https     ESTABLISHED     3312\r\n"
      "  TCP    192.168.1.9:49153      服务器:http            CLOSE_WAIT      3312\r\n");
  // The parser is handed UTF-8, so the system's bytes are converted first. The Chinese heading
  // line ends in "PID" like the English one, and with no digits there it gives no record.
  ExpectRows(base::text::Cp936ToUtf8Lossy(gbk),
             {{"192.168.1.9", "49152", "202.108.22.5", "80 (Http)", "ESTABLISHED", 3312},
              {"192.168.1.9", "49153", "服务器", "80 (Http)", "CLOSE_WAIT", 3312}});
}

// The callback runs for lines that give no record as well, and for a last line without a line
// break: "a", "b" and "c" make three calls.
TEST(ConnectionLinesTest, YieldsAfterEveryLine) {
  ConnectionTable table;
  int yields = 0;
  ParseConnectionLines("a\r\nb\r\nc", table, [&] { ++yields; });
  EXPECT_EQ(yields, 3);
}

}  // namespace
}  // namespace firewall
