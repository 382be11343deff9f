// The process manager's rows: path normalisation, owners, priority names, the memory
// and size texts, and whole rows built from the fake machine.
#include "processes/engine/ModPowerRemoval.h"

#include <gtest/gtest.h>

#include "ProcessesFixture.h"
#include "VersionSampleTexts.h"
#include "signatures/engine/Fingerprint.h"

namespace processes::testing {
namespace {

// Checks the process rows from the bottom up: first the plain text functions, through tables of
// input and expected text, then the owner lookup, then whole rows from ListProcessRows and
// BuildProcessRows. The row tests build on the two processes the fixture starts: an idle one
// without a path, which gives no row, and Kestrix, which comes first in the list. A test's own
// processes follow in the order they were started, which is why the row under test is rows[1].
TEST(NormalizeProcessPathTest, SystemFormsBecomeOrdinaryPaths) {
  const struct {
    const char* given;
    const char* normal;
  } cases[] = {
      {"C:\\Windows\\explorer.exe", "C:\\Windows\\explorer.exe"},
      {"\\??\\C:\\Windows\\system32\\csrss.exe", "C:\\Windows\\system32\\csrss.exe"},
      {"\\\\?\\C:\\Program Files\\App\\app.exe", "C:\\Program Files\\App\\app.exe"},
      {"\\SystemRoot\\System32\\smss.exe", "C:\\Windows\\System32\\smss.exe"},
      {"\\systemroot\\System32\\smss.exe", "C:\\Windows\\System32\\smss.exe"},
      {"%SystemRoot%\\system32\\winlogon.exe", "C:\\Windows\\system32\\winlogon.exe"},
      {"%systemroot%system32\\lsass.exe", "C:\\Windows\\system32\\lsass.exe"},
      {"C:\\Tools\\\\twice\\\\app.exe", "C:\\Tools\\twice\\app.exe"},
      // A network path keeps the pair that opens it.
      {"\\\\server\\share\\\\tool.exe", "\\\\server\\share\\tool.exe"},
      {"", ""},
  };
  // The folder passed in replaces both the \SystemRoot and the %SystemRoot% form, whatever their
  // letter case. A separator missing after the variable is supplied, so
  // %systemroot%system32\lsass.exe becomes C:\Windows\system32\lsass.exe.
  for (const auto& c : cases) EXPECT_EQ(NormalizeProcessPath(c.given, "C:\\Windows"), c.normal) << c.given;
}

TEST(PriorityClassNameTest, OnlyTheFourClassicClassesHaveNames) {
  const struct {
    std::optional<uint32_t> value;
    const char* name;
  } cases[] = {{platform::priority::Normal, "Normal"},
               {platform::priority::Idle, "Idle"},
               {platform::priority::High, "High"},
               {platform::priority::Realtime, "Realtime"},
               {platform::priority::BelowNormal, "N/A"},
               {platform::priority::AboveNormal, "N/A"},
               {0, "N/A"},
               {std::nullopt, "N/A"}};
  // BelowNormal and AboveNormal are real classes, yet they share "N/A" with the value 0 and with a
  // missing value, so the text alone does not tell an unread priority from an unnamed one.
  for (const auto& c : cases) EXPECT_EQ(PriorityClassName(c.value), c.name);
}

TEST(CellTextsTest, ThousandsGroupedAndWholeKilobytes) {
  const struct {
    uint64_t value;
    const char* grouped;
  } groups[] = {{0, ""}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"}};
  // Zero gives an empty text, not "0"; the memory cell below shows the same gap before its unit.
  for (const auto& g : groups) EXPECT_EQ(GroupedThousands(g.value), g.grouped) << g.value;

  const struct {
    const char* workingSet;
    const char* cell;
  } memory[] = {
      {"0", " KB"}, {"1023", " KB"}, {"1024", "1 KB"}, {"5242880", "5,120 KB"}, {"1073741824", "1,048,576 KB"},
      {"N/A", ""},  {"", ""}};
  // The working set arrives as text in bytes and is cut to whole kilobytes: 1023 / 1024 is 0,
  // which leaves just " KB", while 5242880 / 1024 is 5120, shown as "5,120 KB". Text that is not a
  // number gives an empty cell without a unit.
  for (const auto& m : memory) EXPECT_EQ(MemoryCell(m.workingSet), m.cell) << m.workingSet;

  EXPECT_EQ(FileSizeCell(1023), "0 KB");
  EXPECT_EQ(FileSizeCell(1024), "1 KB");
  // The 1023 bytes past 10 MB are dropped, leaving 10240. Unlike the memory cell, the size has no
  // thousands separator, and it does show a zero.
  EXPECT_EQ(FileSizeCell(10 * 1024 * 1024 + 1023), "10240 KB");
  EXPECT_EQ(FileSizeCell(std::nullopt), "");
}

class ProcessRowsTest : public ProcessesFixture {};

TEST_F(ProcessRowsTest, OwnersKeepTheFirstAndUnnamedAccountsGiveABackslash) {
  const uint32_t system = StartSample("C:\\Windows\\System32\\svchost.exe", Owned(kSystemSid));
  const uint32_t stranger = StartSample("C:\\Tools\\VersionSample.exe", Owned("S-1-5-21-9-9"));
  const uint32_t nobody = StartSample("C:\\Tools\\VersionSample.exe", Owned(""));
  const auto owners = CollectProcessOwners(platform.processes());
  EXPECT_EQ(owners.at(system), "NT AUTHORITY\\SYSTEM");
  EXPECT_EQ(owners.at(processes().CurrentProcessId()), "KX-HOST\\tester");
  // The SID has no account on the fake machine, so domain and name are both empty and only the
  // backslash between them remains.
  EXPECT_EQ(owners.at(stranger), "\\");
  // An empty owner id puts no entry in the map at all, so a caller has to expect a missing id as
  // well as a bare "\\".
  EXPECT_EQ(owners.count(nobody), 0u);
  EXPECT_EQ(LookupSidName(platform.processes(), kSystemSid), "NT AUTHORITY\\SYSTEM");
  EXPECT_EQ(LookupSidName(platform.processes(), "S-1-0"), "\\");
  processes().SetOwnersFail(true);
  // When owners cannot be read, the result is an empty map, not an error.
  EXPECT_TRUE(CollectProcessOwners(platform.processes()).empty());
}

TEST_F(ProcessRowsTest, EachAccountIsNamedOncePerList) {
  for (int i = 0; i < 5; ++i) StartSample("C:\\Tools\\VersionSample.exe", Owned(i % 2 == 0 ? kUserSid : kSystemSid));
  StartSample("C:\\Tools\\VersionSample.exe", Owned("S-1-5-21-9-9"));
  // Zeroed just before the list is built, so the count below covers that one call.
  processes().accountLookups = 0;
  const auto rows = ListProcessRows(platform);
  // Five samples, the stranger's one and Kestrix make 7 rows. With 3 lookups for 7 rows, a
  // repeated SID must be answered from an earlier lookup, the nameless account included.
  EXPECT_EQ(rows.size(), 7u);
  // The user, the system and the account without a name.
  EXPECT_EQ(processes().accountLookups, 3);
}

TEST_F(ProcessRowsTest, ARowHoldsTheTwelveTextsOfItsProcess) {
  platform::fake::FakeProcesses::Options options = Owned(kUserSid);
  options.threadCount = 3;
  options.basePriority = 13;
  options.priorityClass = platform::priority::High;
  options.workingSet = 2500 * 1024;
  const uint32_t id = StartSample("C:\\Tools\\VersionSample.EXE", options);
  // 33 is 32 + 1, Windows' archive and read-only attributes, which the row shows as "RA".
  ASSERT_TRUE(files().SetAttributes("C:\\Tools\\VersionSample.EXE", 33).ok());
  const auto rows = ListProcessRows(platform);
  // The idle process has no path and is left out; Kestrix itself is listed.
  ASSERT_EQ(rows.size(), 2u);
  const ProcessRow& row = rows[1];
  EXPECT_EQ(row.id, id);
  EXPECT_EQ(row.path, "C:\\Tools\\VersionSample.EXE");
  const std::string bytes = SampleProgramBytes();
  // Size and fingerprint are worked out from the sample's own bytes, so rebuilding the sample does
  // not break them. The name cell is in lower case while the path cell keeps the case the process
  // was started with.
  const std::array<std::string, kColumnCount> expected = {
      "versionsample.exe",
      "C:\\Tools\\VersionSample.EXE",
      "KX-HOST\\tester",
      "Kestrix 版本样例程序",
      std::to_string(bytes.size() / 1024) + " KB",
      std::to_string(id),
      "13",
      "3",
      "RA",
      "High",
      signatures::FingerprintOfHead(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                             std::min(bytes.size(), signatures::kFingerprintSpan))),
      "2,500 KB",
  };
  for (int c = 0; c < kColumnCount; ++c) EXPECT_EQ(row.cells[c], expected[c]) << kProcessColumns[c].header;
}

TEST_F(ProcessRowsTest, UnreadableProcessesAreLeftOutAndUnknownFactsStayEmpty) {
  platform::fake::FakeProcesses::Options denied = Owned(kUserSid);
  denied.accessDenied = true;
  StartSample("C:\\Tools\\VersionSample.exe", denied);
  platform::fake::FakeProcesses::Options bare;
  bare.workingSet = std::nullopt;
  bare.priorityClass = platform::priority::BelowNormal;
  // No file is added for this path, so the process is listed while its file facts have nothing to
  // come from. The row's path is already the normalised one.
  const uint32_t system = processes().Start("\\SystemRoot\\System32\\smss.exe", bare);
  const auto rows = ListProcessRows(platform);
  ASSERT_EQ(rows.size(), 2u);
  const ProcessRow& row = rows[1];
  EXPECT_EQ(row.id, system);
  EXPECT_EQ(row.cells[kColPath], "C:\\Windows\\System32\\smss.exe");
  EXPECT_EQ(row.cells[kColUser], "");
  EXPECT_EQ(row.cells[kColDescription], "The file \"\" N/A");
  EXPECT_EQ(row.cells[kColSize], "");
  EXPECT_EQ(row.cells[kColAttributes], "N/A");
  EXPECT_EQ(row.cells[kColPriority], "N/A");
  EXPECT_EQ(row.cells[kColFingerprint], "17FFF7AB");
  // Counters that cannot be read count as 0 bytes.
  EXPECT_EQ(row.cells[kColMemory], " KB");
}

TEST_F(ProcessRowsTest, TheBuildStopsWhenAskedAndFailsWithoutAWalk) {
  StartSample("C:\\Tools\\a.exe");
  StartSample("C:\\Tools\\b.exe");
  int asked = 0;
  std::vector<uint32_t> ids;
  // The callback is asked before each process: the first yes passes the idle process, the second
  // gives Kestrix's row, and the third answer is no, so neither a.exe nor b.exe is reached. A
  // stopped build returns false, as a failed walk does below.
  EXPECT_FALSE(BuildProcessRows(
      platform, [&] { return ++asked < 3; }, [&](ProcessRow row) { ids.push_back(row.id); }));
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(ids.size(), 1u);  // the idle process went by without a row
  processes().SetSnapshotFails(true);
  EXPECT_FALSE(BuildProcessRows(platform, {}, [](ProcessRow) {}));
}

}  // namespace
}  // namespace processes::testing
