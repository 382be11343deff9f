// ListFolderKinds agrees with ListFolder on names and on what is a folder or a link,
// on every implementation.
#include <algorithm>

#include <gtest/gtest.h>

#include "ContractTarget.h"

namespace platform::contract {
namespace {

class FolderKindsContract : public ::testing::TestWithParam<TargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }
  std::unique_ptr<Target> target_;
};

struct Kind {
  std::string name;
  bool directory;
  bool link;
  friend bool operator<(const Kind& a, const Kind& b) { return a.name < b.name; }
  friend bool operator==(const Kind&, const Kind&) = default;
};

std::vector<Kind> KindsOf(const std::vector<DirectoryEntry>& entries) {
  std::vector<Kind> kinds;
  for (const DirectoryEntry& entry : entries) kinds.push_back({entry.name, entry.IsDirectory(), entry.IsLink()});
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

TEST_P(FolderKindsContract, NamesFoldersAndLinksMatchTheFullListing) {
  Files& files = target_->platform().files();
  const std::string& root = target_->Root();
  ASSERT_EQ(ErrorOf(files.WriteAllAtomic(JoinPath(files, root, "file.exe"), Bytes("x"))), 0);
  ASSERT_EQ(ErrorOf(files.WriteAllAtomic(JoinPath(files, root, "病毒.txt"), Bytes("x"))), 0);
  ASSERT_EQ(ErrorOf(files.CreateFolder(JoinPath(files, root, "sub"))), 0);
  const bool linked = target_->MakeFolderLink(JoinPath(files, root, "link"), JoinPath(files, root, "sub"));
  auto full = files.ListFolder(root);
  auto kinds = files.ListFolderKinds(root);
  ASSERT_TRUE(full.ok());
  ASSERT_TRUE(kinds.ok());
  EXPECT_EQ(KindsOf(*kinds), KindsOf(*full));
  EXPECT_EQ(kinds->size(), linked ? 4u : 3u);
  EXPECT_EQ(ErrorOf(files.ListFolderKinds(JoinPath(files, root, "missing"))), base::errc::PathNotFound);
  EXPECT_EQ(ErrorOf(files.ListFolderKinds(JoinPath(files, root, "file.exe"))), base::errc::PathNotFound);
}

INSTANTIATE_TEST_SUITE_P(Platforms, FolderKindsContract, ::testing::ValuesIn(AllTargets()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace platform::contract
