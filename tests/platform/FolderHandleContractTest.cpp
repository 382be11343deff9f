// The contract of folder and file handles, run against every implementation of this
// build: names are opened inside the folder held, links are never followed, and a
// file is removed only while its name still leads to the file that was opened.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContractTarget.h"
#include "FilesFixture.h"
#include "platform/Files.h"

namespace platform::contract {
namespace {

namespace errc = base::errc;

class FolderHandleContract : public FilesFixture {
 protected:
  void SetUp() override {
    FilesFixture::SetUp();
    MakeFolder(At("tree"));
    MakeFolder(At("tree/sub"));
    Put(At("tree/sub/file.exe"), "inside the tree");
    MakeFolder(At("outside"));
    Put(At("outside/file.exe"), "outside the tree");
  }

  std::unique_ptr<FolderHandle> Open(const std::string& path) {
    auto folder = files().OpenFolder(path);
    EXPECT_TRUE(folder.ok()) << path << ": " << (folder ? 0 : folder.error().number);
    return folder ? std::move(*folder) : nullptr;
  }
  static std::string ReadThrough(FileHandle& file) {
    auto content = ReadAllFrom(file, 1 << 20, base::Error::Runtime(errc::Overflow));
    return content ? Text(*content) : "<error " + std::to_string(content.error().number) + ">";
  }
};

TEST_P(FolderHandleContract, NamesAreOpenedInsideTheFolderAndFailuresNameTheirCause) {
  auto tree = Open(At("tree"));
  ASSERT_TRUE(tree);
  auto listing = tree->ListKinds();
  ASSERT_TRUE(listing.ok());
  ASSERT_EQ(listing->size(), 1u);
  EXPECT_EQ((*listing)[0].name, "sub");
  EXPECT_TRUE((*listing)[0].IsDirectory());

  auto sub = tree->OpenFolder("sub");
  ASSERT_TRUE(sub.ok());
  auto file = (*sub)->OpenFile("file.exe");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(ReadThrough(**file), "inside the tree");
  EXPECT_EQ((*file)->Size().ok() ? *(*file)->Size() : 0u, 15u);
  EXPECT_EQ((*sub)->FileSize("file.exe").value_or(0), 15u);
  uint8_t head[6] = {};
  auto read = (*sub)->ReadAt("file.exe", 0, head);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(std::string(head, head + *read), "inside");

  EXPECT_EQ(ErrorOf(tree->OpenFolder("missing")), errc::PathNotFound);
  EXPECT_EQ(ErrorOf((*sub)->OpenFolder("file.exe")), errc::PathNotFound);
  EXPECT_EQ(ErrorOf((*sub)->OpenFile("missing.exe")), errc::FileNotFound);
  EXPECT_EQ(ErrorOf(tree->OpenFile("sub")), errc::PathFileAccessError);
  for (const char* bad : {"", ".", "..", "sub/file.exe"}) {
    EXPECT_EQ(ErrorOf(tree->OpenFolder(bad)), errc::BadFileNameOrNumber) << bad;
    EXPECT_EQ(ErrorOf(tree->OpenFile(bad)), errc::BadFileNameOrNumber) << bad;
  }
  EXPECT_EQ(ErrorOf(files().OpenFolder(At("missing"))), errc::PathNotFound);
  EXPECT_EQ(ErrorOf(files().OpenFolder(At("tree/sub/file.exe"))), errc::PathNotFound);
}

TEST_P(FolderHandleContract, AFileThisProgramWroteHasATrustedOwner) {
  auto sub = Open(At("tree/sub"));
  ASSERT_TRUE(sub);
  auto file = sub->OpenFile("file.exe");
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE((*file)->OwnedByUsOrAdministrators());
}

TEST_P(FolderHandleContract, TheParentOfASubfolderIsTheFolderItCameFrom) {
  auto tree = Open(At("tree"));
  ASSERT_TRUE(tree);
  auto sub = tree->OpenFolder("sub");
  ASSERT_TRUE(sub.ok());
  EXPECT_FALSE((*sub)->Identity() == tree->Identity());
  auto parent = (*sub)->OpenParent();
  ASSERT_TRUE(parent.ok());
  EXPECT_TRUE((*parent)->Identity() == tree->Identity());
  auto again = Open(At("tree"));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->Identity() == tree->Identity());
}

TEST_P(FolderHandleContract, LinksAreNeverOpenedAsFoldersOrFiles) {
  if (!target_->MakeFolderLink(At("tree/link"), At("outside"))) GTEST_SKIP() << "cannot make a link here";
  auto tree = Open(At("tree"));
  ASSERT_TRUE(tree);
  EXPECT_EQ(ErrorOf(tree->OpenFolder("link")), errc::PathFileAccessError);
  EXPECT_EQ(ErrorOf(tree->OpenFile("link")), errc::PathFileAccessError);
  auto listing = tree->ListKinds();
  ASSERT_TRUE(listing.ok());
  const auto link = std::find_if(listing->begin(), listing->end(), [](auto& e) { return e.name == "link"; });
  ASSERT_NE(link, listing->end());
  EXPECT_TRUE(link->IsLink());
  EXPECT_FALSE(link->IsDirectory());
}

TEST_P(FolderHandleContract, AHeldFolderSwappedForALinkStillLeadsIntoTheTree) {
  auto tree = Open(At("tree"));
  ASSERT_TRUE(tree);
  auto sub = tree->OpenFolder("sub");
  ASSERT_TRUE(sub.ok());
  auto file = (*sub)->OpenFile("file.exe");
  ASSERT_TRUE(file.ok());
  // The folder is moved away and a link to elsewhere takes its name.
  const int moved = ErrorOf(files().Rename(At("tree/sub"), At("tree/moved")));
  if (moved == errc::PermissionDenied) GTEST_SKIP() << "a folder held open cannot be moved here";
  ASSERT_EQ(moved, 0);
  if (!target_->MakeFolderLink(At("tree/sub"), At("outside"))) GTEST_SKIP() << "cannot make a link here";

  auto again = (*sub)->OpenFile("file.exe");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(ReadThrough(**again), "inside the tree");
  EXPECT_EQ(ErrorOf((*sub)->RemoveFile("file.exe", **file)), 0);
  EXPECT_FALSE(files().Exists(At("tree/moved/file.exe")));
  EXPECT_EQ(Get(At("outside/file.exe")), "outside the tree");
}

TEST_P(FolderHandleContract, RemoveFileRemovesOnlyTheFileThatWasOpened) {
  auto sub = Open(At("tree/sub"));
  ASSERT_TRUE(sub);
  auto file = sub->OpenFile("file.exe");
  ASSERT_TRUE(file.ok());
  // Another file takes the name, where a file held open can be replaced (not on
  // Windows): it is left alone.
  const int replaced = ErrorOf(files().WriteAllAtomic(At("tree/sub/file.exe"), Bytes("a newer file")));
  if (replaced != errc::PermissionDenied) {
    ASSERT_EQ(replaced, 0);
    EXPECT_EQ(ErrorOf(sub->RemoveFile("file.exe", **file)), errc::PathFileAccessError);
    EXPECT_EQ(Get(At("tree/sub/file.exe")), "a newer file");
    // The handle still reads what it opened.
    EXPECT_EQ(ReadThrough(**file), "inside the tree");
  }
  file->reset();

  // A read-only file that is still the one opened goes.
  auto current = sub->OpenFile("file.exe");
  ASSERT_TRUE(current.ok());
  ASSERT_EQ(ErrorOf(files().SetAttributes(At("tree/sub/file.exe"), attr::ReadOnly)), 0);
  EXPECT_EQ(ErrorOf(sub->RemoveFile("file.exe", **current)), 0);
  // On Windows without POSIX deletes the name goes with the last handle.
  current->reset();
  EXPECT_FALSE(files().Exists(At("tree/sub/file.exe")));
  auto again = sub->OpenFile("file.exe");
  EXPECT_EQ(ErrorOf(again), errc::FileNotFound);
}

// The hash store's walk decides by these sizes whether a file is read at all: a link
// must give its own, never what it leads to.
TEST_P(FolderHandleContract, ListWithSizesGivesEachRegularFileItsOwnSize) {
  Put(At("tree/empty.bin"), "");
  Put(At("tree/seven.dat"), "1234567");
  const bool linked = target_->MakeFileLink(At("tree/link.dat"), At("outside/file.exe"));
  auto tree = Open(At("tree"));
  ASSERT_TRUE(tree);
  auto listing = tree->ListWithSizes();
  ASSERT_TRUE(listing.ok());
  std::vector<std::pair<std::string, uint64_t>> sizes;
  for (const DirectoryEntry& entry : *listing) sizes.emplace_back(entry.name, entry.size);
  std::sort(sizes.begin(), sizes.end());
  std::vector<std::pair<std::string, uint64_t>> expected = {{"empty.bin", 0}, {"seven.dat", 7}, {"sub", 0}};
  if (linked) expected.insert(expected.begin() + 1, {"link.dat", 0});
  EXPECT_EQ(sizes, expected);
}

TEST_P(FolderHandleContract, MapGivesTheWholeFile) {
  std::string content(70000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
  Put(At("tree/big.bin"), content);
  Put(At("tree/empty.bin"), "");
  auto tree = Open(At("tree"));
  ASSERT_TRUE(tree);
  for (const auto& [name, expected] : {std::pair<std::string, std::string>{"big.bin", content}, {"empty.bin", ""}}) {
    auto file = tree->OpenFile(name);
    ASSERT_TRUE(file.ok()) << name;
    auto view = (*file)->Map();
    ASSERT_TRUE(view.ok()) << name;
    const auto bytes = (*view)->Bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected) << name;
  }
}

// OpenFileAt follows the links of the folder part, which the caller named, and never
// one at the file's own name.
TEST_P(FolderHandleContract, OpenFileAtOpensOnlyARegularFileAtTheLastName) {
  auto file = OpenFileAt(files(), At("tree/sub/file.exe"));
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(ReadThrough(**file), "inside the tree");
  EXPECT_EQ(ErrorOf(OpenFileAt(files(), At("tree/sub"))), errc::PathFileAccessError);
  EXPECT_EQ(ErrorOf(OpenFileAt(files(), At("tree/sub/missing.exe"))), errc::FileNotFound);
  EXPECT_EQ(ErrorOf(OpenFileAt(files(), At("missing/file.exe"))), errc::PathNotFound);
  if (target_->MakeFileLink(At("tree/link.exe"), At("outside/file.exe"))) {
    EXPECT_EQ(ErrorOf(OpenFileAt(files(), At("tree/link.exe"))), errc::PathFileAccessError);
  }
  if (target_->MakeFolderLink(At("tree/folderlink"), At("outside"))) {
    auto through = OpenFileAt(files(), At("tree/folderlink/file.exe"));
    ASSERT_TRUE(through.ok());
    EXPECT_EQ(ReadThrough(**through), "outside the tree");
  }
}

INSTANTIATE_TEST_SUITE_P(Platforms, FolderHandleContract, ::testing::ValuesIn(AllTargets()), NameOf);

}  // namespace
}  // namespace platform::contract
