// Restore to the original place on this machine's own files (Linux, or Windows under
// Wine): the recorded folders are walked, made when missing, and the file takes the
// first free name beside whatever holds its own.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarantine/engine/OriginRecords.h"
#include "quarantine/engine/OriginRestore.h"
#include "quarantine/engine/QuarantineStore.h"
#include "support/TempFolder.h"

namespace quarantine {
namespace {

const std::string kNativePayload = "MZ the bytes of a file that was quarantined";

class OriginRestoreNativeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_->system().SetApplicationFolder(folder_ / "app");
    std::filesystem::create_directories(std::filesystem::u8path(folder_ / "app"));
  }
  // A path below the test's folder, `relative` written with '/', in the platform's form.
  std::string At(const std::string& relative) {
    const auto u8 = std::filesystem::u8path(folder_ / relative).make_preferred().u8string();
    return {u8.begin(), u8.end()};
  }
  // Quarantines a file written at `relative` (below the test's folder) and gives its item.
  std::string Quarantine(const std::string& relative) {
    std::filesystem::create_directories(std::filesystem::u8path(At(relative)).parent_path());
    folder_.Write(relative, kNativePayload);
    const QuarantineOutcome outcome = store_.QuarantineFile(At(relative));
    EXPECT_TRUE(outcome.Quarantined()) << outcome.reason;
    return outcome.itemName;
  }
  std::string Read(const std::string& relative) {
    const auto bytes = folder_.Read(relative);
    return {bytes.begin(), bytes.end()};
  }

  testing_support::TempFolder folder_;
  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  QuarantineStore store_{*platform_};
};

TEST_F(OriginRestoreNativeTest, MissingFoldersAreMadeAndATakenNameGetsTheNextFreeOne) {
  struct Case {
    const char* name;
    std::string original;             ///< below the test's folder
    std::vector<std::string> remove;  ///< folders removed (deepest first) before the restore
    std::string takenBy;              ///< content put at the original name before the restore
    std::string restored;             ///< where the file must come back
  };
  const std::vector<Case> cases = {
      {"folders made again", "gone/deeper/tool.exe", {"gone/deeper", "gone"}, "", "gone/deeper/tool.exe"},
      {"a taken name", "work/setup.exe", {}, "a newer setup", "work/setup (2).exe"},
      {"Chinese names", "文档/报告/木马.exe", {"文档/报告"}, "", "文档/报告/木马.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string item = Quarantine(c.original);
    for (const std::string& folder : c.remove) std::filesystem::remove(std::filesystem::u8path(At(folder)));
    if (!c.takenBy.empty()) folder_.Write(c.original, c.takenBy);
    const OriginRestoreOutcome outcome = RestoreToOrigin(*platform_, item);
    ASSERT_EQ(outcome.status, OriginRestoreStatus::Restored) << outcome.failureText;
    EXPECT_EQ(outcome.restoredPath, At(c.restored));
    EXPECT_EQ(outcome.renamed, !c.takenBy.empty());
    EXPECT_EQ(Read(c.restored), kNativePayload);
    if (!c.takenBy.empty()) {
      EXPECT_EQ(Read(c.original), c.takenBy);
    }
    EXPECT_FALSE(outcome.itemKept);
    EXPECT_FALSE(folder_.Exists("app/Quarantine/" + item));
    // No staging file is left beside it.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::u8path(At(c.restored)).parent_path())) {
      EXPECT_FALSE(entry.path().filename().u8string().starts_with(u8".kx-")) << entry.path();
    }
  }
}

TEST_F(OriginRestoreNativeTest, AFileInThePlaceOfAFolderIsRefusedAndTheItemKept) {
  const std::string item = Quarantine("blocked/sub/tool.exe");
  std::filesystem::remove(std::filesystem::u8path(At("blocked/sub")));
  folder_.Write("blocked/sub", std::string("a file"));
  const OriginRestoreOutcome outcome = RestoreToOrigin(*platform_, item);
  EXPECT_EQ(outcome.status, OriginRestoreStatus::DestinationRefused) << outcome.failureText;
  EXPECT_EQ(outcome.failureText, At("blocked/sub") + ": not a folder");
  EXPECT_TRUE(outcome.restoredPath.empty());
  EXPECT_EQ(Read("blocked/sub"), "a file");
  EXPECT_TRUE(folder_.Exists("app/Quarantine/" + item));
  EXPECT_TRUE(platform_->files().Exists(OriginRecordPath(*platform_, item)));
}

}  // namespace
}  // namespace quarantine
