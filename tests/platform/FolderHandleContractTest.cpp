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

// Checks handles that stay tied to a folder or file rather than to a path. SetUp builds a tree
// folder and an outside folder, both with a file.exe whose text names its place, so the content
// read tells which side a call reached. Tests open a folder, go on by single names, and in places
// change the same spot through files() by path while a handle is held. Identity tells whether two
// handles mean one folder, and removing or renaming takes the file's handle besides its name.
class FolderHandleContract : public FilesFixture {
 protected:
  // The base call comes first because it creates target_, which At and files() use.
  void SetUp() override {
    FilesFixture::SetUp();
    MakeFolder(At("tree"));
    MakeFolder(At("tree/sub"));
    Put(At("tree/sub/file.exe"), "inside the tree");
    MakeFolder(At("outside"));
    Put(At("outside/file.exe"), "outside the tree");
  }

  // The ASSERT macros of GoogleTest need a void function, so this records a failure with EXPECT
  // and returns null. Callers follow with ASSERT_TRUE to stop before using it.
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

  // A missing folder and a file opened as a folder both give PathNotFound; a folder opened as a
  // file gives PathFileAccessError.
  EXPECT_EQ(ErrorOf(tree->OpenFolder("missing")), errc::PathNotFound);
  EXPECT_EQ(ErrorOf((*sub)->OpenFolder("file.exe")), errc::PathNotFound);
  EXPECT_EQ(ErrorOf((*sub)->OpenFile("missing.exe")), errc::FileNotFound);
  EXPECT_EQ(ErrorOf(tree->OpenFile("sub")), errc::PathFileAccessError);
  // A name must be one component. sub/file.exe exists but is refused, and .. would lead out of the
  // folder held.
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
  // The file was written by this process in SetUp. Windows can make the Administrators group the
  // owner of what an elevated process creates, so that owner counts as well.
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
  // Opening the same path anew gives an equal identity, so identity belongs to the folder and not
  // to one handle.
  auto again = Open(At("tree"));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->Identity() == tree->Identity());
}

TEST_P(FolderHandleContract, LinksAreNeverOpenedAsFoldersOrFiles) {
  if (!target_->MakeFolderLink(At("tree/link"), At("outside"))) GTEST_SKIP() << "cannot make a link here";
  auto tree = Open(At("tree"));
  ASSERT_TRUE(tree);
  // The number differs from PathNotFound, which a missing folder gives, so a caller can tell that
  // something is there but cannot be entered.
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

  // The handle follows the folder to tree/moved. If it looked its path up again, it would pass
  // through the link and read the text from outside.
  auto again = (*sub)->OpenFile("file.exe");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(ReadThrough(**again), "inside the tree");
  EXPECT_EQ(ErrorOf((*sub)->RemoveFile("file.exe", **file)), 0);
  EXPECT_FALSE(files().Exists(At("tree/moved/file.exe")));
  // The file of the same name behind the link must survive the removal.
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
    // The name is there but now leads to another file than the handle, so RemoveFile has to
    // compare the two and refuse rather than delete the newer one.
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
  // The read-only attribute does not stop RemoveFile, just as it does not stop ForceDelete.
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
  // The link is optional here: without it the test still checks the two files and the folder.
  const bool linked = target_->MakeFileLink(At("tree/link.dat"), At("outside/file.exe"));
  auto tree = Open(At("tree"));
  ASSERT_TRUE(tree);
  auto listing = tree->ListWithSizes();
  ASSERT_TRUE(listing.ok());
  std::vector<std::pair<std::string, uint64_t>> sizes;
  for (const DirectoryEntry& entry : *listing) sizes.emplace_back(entry.name, entry.size);
  std::sort(sizes.begin(), sizes.end());
  std::vector<std::pair<std::string, uint64_t>> expected = {{"empty.bin", 0}, {"seven.dat", 7}, {"sub", 0}};
  // Position 1 keeps the list sorted, as link.dat falls between empty.bin and seven.dat. The link
  // counts 0, while the file behind it has 16 bytes.
  if (linked) expected.insert(expected.begin() + 1, {"link.dat", 0});
  EXPECT_EQ(sizes, expected);
}

TEST_P(FolderHandleContract, MapGivesTheWholeFile) {
  // 70000 bytes fill 17 pages of 4096 and 368 bytes of another, so the view has to end at the
  // file's size and not at the page's end.
  std::string content(70000, '\0');
  // The pattern repeats every 251 bytes, which does not line up with pages: byte 0 is 0 and byte
  // 4096 is 28672 % 251 = 58.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
  Put(At("tree/big.bin"), content);
  Put(At("tree/empty.bin"), "");
  auto tree = Open(At("tree"));
  ASSERT_TRUE(tree);
  // The empty file is its own case: mmap and CreateFileMapping both refuse a length of zero, yet
  // Map has to succeed with no bytes.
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
    // Here the link stands in the folder part and is followed, so the file in outside is read.
    auto through = OpenFileAt(files(), At("tree/folderlink/file.exe"));
    ASSERT_TRUE(through.ok());
    EXPECT_EQ(ReadThrough(**through), "outside the tree");
  }
}

TEST_P(FolderHandleContract, FoldersAndFilesAreMadeAndRenamedInsideTheFolder) {
  auto tree = Open(At("tree"));
  ASSERT_TRUE(tree);
  Put(At("tree/plain.txt"), "a plain file");

  auto made = tree->CreateFolder("made");
  ASSERT_TRUE(made.ok());
  EXPECT_TRUE(files().IsDirectory(At("tree/made")));
  auto again = tree->CreateFolder("made");
  ASSERT_TRUE(again.ok());
  // CreateFolder on an existing folder opens it, so both handles have one identity.
  EXPECT_TRUE((*again)->Identity() == (*made)->Identity());
  auto sub = tree->CreateFolder("sub");
  ASSERT_TRUE(sub.ok());
  EXPECT_EQ(ReadThrough(**(*sub)->OpenFile("file.exe")), "inside the tree");
  EXPECT_EQ(ErrorOf(tree->CreateFolder("plain.txt")), errc::FileAlreadyExists);

  auto created = (*made)->CreateNewFile("new.bin", Bytes("new content"));
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(ReadThrough(**created), "new content");
  EXPECT_EQ(Get(At("tree/made/new.bin")), "new content");
  // Unlike WriteAllAtomic, CreateNewFile never replaces: a file or a folder at the name is refused
  // and keeps its content.
  EXPECT_EQ(ErrorOf((*made)->CreateNewFile("new.bin", Bytes("other"))), errc::FileAlreadyExists);
  EXPECT_EQ(ErrorOf(tree->CreateNewFile("plain.txt", Bytes("other"))), errc::FileAlreadyExists);
  EXPECT_EQ(ErrorOf(tree->CreateNewFile("sub", Bytes("other"))), errc::FileAlreadyExists);
  EXPECT_EQ(Get(At("tree/made/new.bin")), "new content");
  EXPECT_EQ(Get(At("tree/plain.txt")), "a plain file");

  // Renamed only while the name still leads to the file of the handle, never over another.
  EXPECT_EQ(ErrorOf((*made)->RenameFile("new.bin", "renamed.bin", **created)), 0);
  EXPECT_EQ(Get(At("tree/made/renamed.bin")), "new content");
  EXPECT_FALSE(files().Exists(At("tree/made/new.bin")));
  Put(At("tree/made/taken.bin"), "taken");
  // The handle in created still matches after the first rename, because the file stays the same
  // under its new name; the refusal comes from taken.bin alone.
  EXPECT_EQ(ErrorOf((*made)->RenameFile("renamed.bin", "taken.bin", **created)), errc::FileAlreadyExists);
  EXPECT_EQ(Get(At("tree/made/taken.bin")), "taken");
  auto taken = (*made)->OpenFile("taken.bin");
  ASSERT_TRUE(taken.ok());
  // The handle belongs to taken.bin while the name leads to another file, so the rename is
  // refused.
  EXPECT_EQ(ErrorOf((*made)->RenameFile("renamed.bin", "other.bin", **taken)), errc::PathFileAccessError);
  EXPECT_EQ(Get(At("tree/made/renamed.bin")), "new content");
  for (const char* bad : {"", ".", "..", "a/b"}) {
    EXPECT_EQ(ErrorOf(tree->CreateFolder(bad)), errc::BadFileNameOrNumber) << bad;
    EXPECT_EQ(ErrorOf(tree->CreateNewFile(bad, Bytes("x"))), errc::BadFileNameOrNumber) << bad;
    // The old name and the handle are valid here, so the new name is what gets refused.
    EXPECT_EQ(ErrorOf((*made)->RenameFile("renamed.bin", bad, **created)), errc::BadFileNameOrNumber) << bad;
  }
  taken->reset();
  EXPECT_EQ(ErrorOf((*made)->RemoveFile("renamed.bin", **created)), 0);
  // Where a delete takes effect with the last handle, the name disappears only after this reset.
  created->reset();
  EXPECT_FALSE(files().Exists(At("tree/made/renamed.bin")));
}

TEST_P(FolderHandleContract, ALinkWhereAFolderOrANewFileWouldGoLeadsNowhere) {
  auto tree = Open(At("tree"));
  ASSERT_TRUE(tree);
  const bool folderLink = target_->MakeFolderLink(At("tree/linked"), At("outside"));
  const bool fileLink = target_->MakeFileLink(At("tree/dangling"), At("outside/new.bin"));
  if (!folderLink && !fileLink) GTEST_SKIP() << "cannot make a link here";
  if (folderLink) {
    EXPECT_EQ(ErrorOf(tree->CreateFolder("linked")), errc::PathFileAccessError);
    EXPECT_EQ(ErrorOf(tree->CreateNewFile("linked", Bytes("through"))), errc::FileAlreadyExists);
  }
  // The link points at a file that does not exist, so creating through it would make
  // outside/new.bin. The link itself counts as taking the name.
  if (fileLink) {
    EXPECT_EQ(ErrorOf(tree->CreateNewFile("dangling", Bytes("through"))), errc::FileAlreadyExists);
  }
  EXPECT_EQ(Names(At("outside")), std::vector<std::string>{"file.exe"});
}

TEST_P(FolderHandleContract, AFolderNamesItsPathEvenAfterItWasMoved) {
  auto tree = Open(At("tree"));
  ASSERT_TRUE(tree);
  auto path = tree->CurrentPath();
  ASSERT_TRUE(path.ok());
  // Paths are compared by opening them and matching identities, since one folder can be spelled in
  // more than one way.
  auto reopened = files().OpenFolder(*path);
  ASSERT_TRUE(reopened.ok()) << *path;
  EXPECT_TRUE((*reopened)->Identity() == tree->Identity()) << *path;

  auto sub = tree->OpenFolder("sub");
  ASSERT_TRUE(sub.ok());
  const int moved = ErrorOf(files().Rename(At("tree/sub"), At("tree/moved")));
  if (moved == errc::PermissionDenied) GTEST_SKIP() << "a folder held open cannot be moved here";
  ASSERT_EQ(moved, 0);
  auto now = (*sub)->CurrentPath();
  if (!now.ok()) {
    // Never a path that leads elsewhere: none, where the system cannot tell.
    EXPECT_EQ(ErrorOf(now), errc::PathNotFound);
    GTEST_SKIP() << "this system does not name a folder moved while it is held";
  }
  EXPECT_TRUE(now->ends_with("moved")) << *now;
  auto there = files().OpenFolder(*now);
  ASSERT_TRUE(there.ok()) << *now;
  EXPECT_TRUE((*there)->Identity() == (*sub)->Identity()) << *now;
}

// Runs the same tests on the fake and on the native target of this build.
INSTANTIATE_TEST_SUITE_P(Platforms, FolderHandleContract, ::testing::ValuesIn(AllTargets()), NameOf);

}  // namespace
}  // namespace platform::contract
