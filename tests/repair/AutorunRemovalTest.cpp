// Autorun removal on the fake file system: marked files removed, folders and other
// files left, locked files and links named as survivors, absent drives passed over.
#include "repair/engine/AutorunRemoval.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"

namespace repair {
namespace {

namespace attr = platform::attr;

// Runs RemoveAutorunFiles over fake drives, each root set up to give a different case. SetUp puts
// a marked file on C:, a folder of the same name on D:, a file held open on E: and a link on F:,
// and leaves G: empty. The first test passes all roots at once and checks outcomes by position,
// then looks at what is left on the drives. The second runs the removal twice on E:, unlocking the
// file in between. SetUp's order matters, since marks, locks and links need their file to exist
// first.
class AutorunRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (char drive : {'D', 'E', 'F', 'G'}) files().AddDrive(drive);
    Add("C:\\autorun.inf", "[autorun]\nopen=worm.exe\n");
    ASSERT_TRUE(files().SetAttributes("C:\\autorun.inf", attr::ReadOnly | attr::Hidden | attr::System).ok());
    Add("C:\\worm.exe", "MZ");
    Add("C:\\Data\\autorun.inf", "[autorun]\n");
    ASSERT_TRUE(files().AddFolder("D:\\autorun.inf").ok());
    Add("E:\\AUTORUN.INF", "[autorun]\n");
    ASSERT_TRUE(files().SetAttributes("E:\\AUTORUN.INF", attr::Hidden).ok());
    ASSERT_TRUE(files().HoldOpen("E:\\AUTORUN.INF").ok());
    Add("F:\\target.inf", "[autorun]\n");
    ASSERT_TRUE(files().AddLink("F:\\autorun.inf", "F:\\target.inf").ok());
  }
  void Add(const std::string& path, const std::string& content) { ASSERT_TRUE(files().AddFile(path, content).ok()); }
  platform::fake::FakeFiles& files() { return platform.fakeFiles(); }
  platform::fake::FakePlatform platform;
};

TEST_F(AutorunRemovalTest, EveryRootIsVisitedAndEachOutcomeTold) {
  std::vector<std::string> roots = platform.files().DriveRoots();
  roots.push_back("H:\\");  // a card reader without a card
  // Counts the callback's calls: one for each of the roots C: to G: and one for the added H:, so a
  // root without a file or a drive is still visited.
  int visits = 0;
  const auto results = RemoveAutorunFiles(platform.files(), roots, [&] { ++visits; });
  EXPECT_EQ(visits, 6);
  ASSERT_EQ(results.size(), 6u);
  // The order is that of the roots, C: to H:. D: and G: both keep their drive as it was, but a
  // folder in the way and an empty root are told apart.
  const std::vector<AutorunOutcome> expected = {AutorunOutcome::Removed,  AutorunOutcome::Folder,
                                                AutorunOutcome::Survived, AutorunOutcome::Survived,
                                                AutorunOutcome::NotThere, AutorunOutcome::Unavailable};
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].outcome, expected[i]) << results[i].root;
  EXPECT_EQ(results[0].path, "C:\\autorun.inf");
  EXPECT_EQ(SurvivingRoots(results), (std::vector<std::string>{"E:\\", "F:\\"}));
  EXPECT_EQ(results[2].error.number, 70);

  // Only the root's file went; the rest of each drive is as it was.
  EXPECT_FALSE(files().Exists("C:\\autorun.inf"));
  EXPECT_TRUE(files().Exists("C:\\worm.exe"));
  EXPECT_TRUE(files().Exists("C:\\Data\\autorun.inf"));
  EXPECT_TRUE(files().IsDirectory("D:\\autorun.inf"));
  EXPECT_TRUE(files().Exists("F:\\autorun.inf"));
  // The link's target is still there, so the removal did not follow the link and delete what it
  // points to.
  EXPECT_TRUE(files().Exists("F:\\target.inf"));
  // The survivor keeps the marks it had.
  ASSERT_TRUE(files().Unlock("E:\\AUTORUN.INF").ok());
  EXPECT_EQ(files().GetAttributes("E:\\AUTORUN.INF").value_or(0) & attr::Hidden, attr::Hidden);
}

TEST_F(AutorunRemovalTest, ASurvivorsMarksComeBackAndAFreedFileGoesNextTime) {
  const std::vector<std::string> roots = {"E:\\"};
  ASSERT_EQ(RemoveAutorunFiles(platform.files(), roots)[0].outcome, AutorunOutcome::Survived);
  // The first run leaves the file in place, so freeing it is all the second run needs to remove
  // it.
  ASSERT_TRUE(files().Unlock("E:\\AUTORUN.INF").ok());
  EXPECT_EQ(RemoveAutorunFiles(platform.files(), roots)[0].outcome, AutorunOutcome::Removed);
  EXPECT_FALSE(files().Exists("E:\\autorun.inf"));
}

TEST(AutorunRemoval, NoDrivesNoWork) {
  platform::fake::FakePlatform platform;
  EXPECT_TRUE(RemoveAutorunFiles(platform.files(), {}).empty());
  EXPECT_TRUE(SurvivingRoots({}).empty());
}

}  // namespace
}  // namespace repair
