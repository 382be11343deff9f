// The result actions: delete the selected rows' files, quarantine the checked rows'.
#include "scanner/engine/ResultActions.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"

namespace scanner {
namespace {

// Checks the two actions on a list of detection rows against a fake file system held in memory. A
// test adds files through AddFile, builds rows that carry a path, a selected flag and a checked
// flag, and runs one action on them. It then compares the row indexes that come back with the
// files or quarantine items that remain. Deletion goes by the first flag and quarantine by the
// second, so both lists hold rows with only the other flag set.
class ModThreadTest : public ::testing::Test {
 protected:
  // A failed ASSERT here returns from this helper only; the test is marked failed but its body
  // runs on.
  void AddFile(const std::string& path, const std::string& content = "MZ payload") {
    ASSERT_TRUE(fake_.fakeFiles().AddFile(path, content).ok()) << path;
  }
  platform::fake::FakePlatform fake_;
  platform::Files& files() { return fake_.files(); }
};

TEST_F(ModThreadTest, DeleteActsOnTheSelectedRowsOnlyAndRemovesThemEvenWhenDeletionFails) {
  AddFile("C:\\S\\a.exe");
  AddFile("C:\\S\\checked.exe");
  AddFile("C:\\S\\ro.exe");
  ASSERT_TRUE(files().SetAttributes("C:\\S\\ro.exe", platform::attr::ReadOnly | platform::attr::Hidden).ok());
  AddFile("C:\\S\\locked.exe");
  ASSERT_TRUE(fake_.fakeFiles().Lock("C:\\S\\locked.exe").ok());
  const std::vector<DetectionRow> rows = {{"C:\\S\\a.exe", true, false},
                                          {"C:\\S\\checked.exe", false, true},
                                          {"C:\\S\\ro.exe", true, false},
                                          {"C:\\S\\missing.exe", true, true},
                                          {"C:\\S\\locked.exe", true, false}};
  // Row 1 is only checked, so its index is left out. Rows 3 and 4 come back although one file was
  // missing and the other is still there.
  EXPECT_EQ(DeleteSelectedDetections(files(), rows), (std::vector<size_t>{0, 2, 3, 4}));
  EXPECT_FALSE(files().Exists("C:\\S\\a.exe"));
  EXPECT_TRUE(files().Exists("C:\\S\\checked.exe"));
  EXPECT_FALSE(files().Exists("C:\\S\\ro.exe"));
  EXPECT_TRUE(files().Exists("C:\\S\\locked.exe"));
}

TEST_F(ModThreadTest, QuarantineActsOnTheCheckedRowsInListOrder) {
  AddFile("C:\\S\\one.exe", "first file");
  AddFile("C:\\S\\two.exe", "second file");
  AddFile("C:\\S\\three.dll", "third file");
  AddFile("C:\\S\\selected.exe", "not checked");
  const std::vector<DetectionRow> rows = {{"C:\\S\\one.exe", false, true},   {"C:\\S\\selected.exe", true, false},
                                          {"C:\\S\\two.exe", false, true},   {"C:\\S\\gone.exe", false, true},
                                          {"C:\\S\\three.dll", false, true}, {"C:\\S\\three.dll", false, true}};
  quarantine::QuarantineStore store(fake_);
  int yields = 0;
  std::vector<std::pair<size_t, quarantine::QuarantineOutcome>> reports;
  QuarantineCheckedDetections(
      store, rows, [&] { ++yields; },
      [&](size_t index, const quarantine::QuarantineOutcome& outcome) { reports.emplace_back(index, outcome); });
  ASSERT_EQ(reports.size(), 5u);
  // Five of the six rows are checked, and each gives one yield and one report, failures included.
  EXPECT_EQ(yields, 5);
  const std::vector<size_t> order = {reports[0].first, reports[1].first, reports[2].first, reports[3].first,
                                     reports[4].first};
  EXPECT_EQ(order, (std::vector<size_t>{0, 2, 3, 4, 5}));
  EXPECT_EQ(reports[0].second.itemName, "one.exe.exe.zeq");
  EXPECT_EQ(reports[0].second.status, quarantine::QuarantineStatus::Quarantined);
  EXPECT_TRUE(reports[1].second.Quarantined());
  // A file that is gone, and the second row of a file already quarantined, fail.
  EXPECT_EQ(reports[2].second.status, quarantine::QuarantineStatus::Failed);
  EXPECT_TRUE(reports[3].second.Quarantined());
  EXPECT_FALSE(reports[4].second.Quarantined());
  // The list comes back in name order, not in the order of quarantine: three.dll was taken after
  // two.exe but stands before it.
  EXPECT_EQ(store.ListItems(), (std::vector<std::string>{"one.exe.exe.zeq", "three.dll.dll.zeq", "two.exe.exe.zeq"}));
  EXPECT_TRUE(files().Exists("C:\\S\\selected.exe"));
}

}  // namespace
}  // namespace scanner
