// What the fake file system adds to the contract: Windows path rules, case-insensitive
// names, drives, locks, capacity and links, as tests script them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContractTarget.h"
#include "platform/fake/FakePlatform.h"

namespace platform::fake {
namespace {

using contract::Bytes;
using contract::ErrorOf;
using contract::Text;
namespace errc = base::errc;
using Strings = std::vector<std::string>;

// Scripts a fake file system through its own calls, such as AddFile, AddDrive, Lock and
// SetDriveCapacity, and then checks what the ordinary file calls return. Results are compared as
// run-time error numbers, with 0 for success, or as text through the two helpers, which turn a
// failure into a readable value. Each test gets a new fixture and so an empty file system with
// drive C alone. Within a test the steps build on each other, so their order matters.
class FakeFilesTest : public ::testing::Test {
 protected:
  // A failed read comes back as "<error N>", so a plain comparison with the expected content also
  // reports the error number.
  std::string Get(std::string_view path) {
    auto content = files_.ReadAll(path);
    return content ? Text(*content) : "<error " + std::to_string(content.error().number) + ">";
  }
  // A failure gives a list of one "<error N>" entry, which differs from the empty list of an empty
  // folder.
  Strings Names(std::string_view folder) {
    auto entries = files_.ListFolder(folder);
    if (!entries) return {"<error " + std::to_string(entries.error().number) + ">"};
    Strings names;
    for (const auto& entry : *entries) names.push_back(entry.name);
    return names;
  }
  FakeFiles files_;
};

TEST_F(FakeFilesTest, NamesMatchIgnoringCaseAndKeepTheCaseTheyWereMadeWith) {
  ASSERT_EQ(ErrorOf(files_.AddFile("C:\\Kestrix\\Signature.ZEQGuard", "db")), 0);
  EXPECT_EQ(Get("c:/kestrix/SIGNATURE.zeqguard"), "db");
  EXPECT_EQ(Names("C:\\KESTRIX"), Strings{"Signature.ZEQGuard"});
  // Creating a folder that exists under another spelling succeeds and changes nothing: the listing
  // below still shows one entry in its first spelling.
  EXPECT_EQ(ErrorOf(files_.CreateFolder("C:\\KESTRIX")), 0);
  EXPECT_EQ(Names("C:\\"), Strings{"Kestrix"});

  // Replacing through another spelling replaces the same file, not a second one.
  ASSERT_EQ(ErrorOf(files_.WriteAllAtomic("C:\\kestrix\\signature.zeqguard", Bytes("new"))), 0);
  EXPECT_EQ(Names("C:\\Kestrix").size(), 1u);
  EXPECT_EQ(Get("C:\\Kestrix\\Signature.ZEQGuard"), "new");

  // Letters beyond ASCII fold too, as on an NTFS volume.
  const std::pair<const char*, const char*> pairs[] = {
      {"über.txt", "ÜBER.TXT"}, {"файл.exe", "ФАЙЛ.EXE"}, {"σοφία", "ΣΟΦΊΑ"}, {"ａｂｃ", "ＡＢＣ"}, {"ĳsel", "ĲSEL"}};
  // Each file holds its own name as content, so reading it by the other spelling shows which file
  // was reached.
  for (const auto& [made, asked] : pairs) {
    ASSERT_EQ(ErrorOf(files_.AddFile(std::string("C:\\Case\\") + made, made)), 0);
    EXPECT_EQ(Get(std::string("C:\\Case\\") + asked), made) << asked;
  }
  // Chinese has no case: distinct names stay distinct.
  ASSERT_EQ(ErrorOf(files_.AddFile("C:\\Case\\病毒", "a")), 0);
  // Only the shorter name was made; the longer one begins with the same characters and must not
  // match it.
  EXPECT_FALSE(files_.Exists("C:\\Case\\病毒样本"));
}

TEST_F(FakeFilesTest, RenameMayChangeOnlyTheCaseButNeverHitsAnotherEntry) {
  ASSERT_EQ(ErrorOf(files_.AddFile("C:\\a.txt", "a")), 0);
  ASSERT_EQ(ErrorOf(files_.AddFile("C:\\B.txt", "b")), 0);
  // The new name matches the old entry itself, which must not count as a name already taken.
  EXPECT_EQ(ErrorOf(files_.Rename("C:\\a.txt", "C:\\A.TXT")), 0);
  EXPECT_EQ(Names("C:\\"), (Strings{"A.TXT", "B.txt"}));
  // Ignoring case, b.TXT is the name of B.txt, a different entry, so the rename is refused and
  // B.txt keeps its content.
  EXPECT_EQ(ErrorOf(files_.Rename("C:\\A.TXT", "C:\\b.TXT")), errc::FileAlreadyExists);
  EXPECT_EQ(Get("C:\\B.txt"), "b");
}

TEST_F(FakeFilesTest, ListingIsSortedByNameIgnoringCaseNotByCreation) {
  for (const char* name : {"zeta", "Beta", "alpha", "Gamma", "beta2", "中文"}) {
    ASSERT_EQ(ErrorOf(files_.AddFile(std::string("C:\\List\\") + name, "")), 0);
  }
  // Plain byte order would put Beta and Gamma before alpha. Beta comes before beta2 because it is
  // a prefix of it once case is ignored.
  EXPECT_EQ(Names("C:\\List"), (Strings{"alpha", "Beta", "beta2", "Gamma", "zeta", "中文"}));
}

TEST_F(FakeFilesTest, PathsFollowWindowsRules) {
  ASSERT_EQ(ErrorOf(files_.AddFile("C:\\Kestrix\\a.txt", "a")), 0);
  struct Case {
    std::string path;
    int number;  // 0: reads "a"
  };
  // Steps above the root stay at the root, so C:\..\..\Kestrix\a.txt reads the same file as
  // C:\Kestrix\a.txt. Malformed names give a different error from well-formed paths that lead
  // nowhere.
  const Case cases[] = {
      {"C:\\Kestrix\\a.txt", 0},
      {"C:/Kestrix//a.txt", 0},
      {"C:\\Kestrix\\..\\Kestrix\\.\\a.txt", 0},
      {"C:\\..\\..\\Kestrix\\a.txt", 0},
      {"c:\\KESTRIX\\A.TXT", 0},
      {"Kestrix\\a.txt", errc::PathNotFound},      // relative: no current folder
      {"C:Kestrix\\a.txt", errc::PathNotFound},    // drive-relative
      {"Q:\\Kestrix\\a.txt", errc::PathNotFound},  // no such drive
      {"C:\\Kestrix\\a?.txt", errc::BadFileNameOrNumber},
      {"C:\\Kestrix\\a|b", errc::BadFileNameOrNumber},
      {"C:\\Kestrix\\a\tb", errc::BadFileNameOrNumber},
      {"C:\\Kestrix\\\xFF.txt", errc::BadFileNameOrNumber},
      {"", errc::BadFileNameOrNumber},
  };
  for (const Case& c : cases) {
    auto content = files_.ReadAll(c.path);
    EXPECT_EQ(ErrorOf(content), c.number) << c.path;
    if (content) {
      EXPECT_EQ(Text(*content), "a") << c.path;
    }
  }
}

TEST_F(FakeFilesTest, DrivesAreRootsThatTestsAdd) {
  EXPECT_EQ(files_.Drives(), std::vector<char>{'C'});
  // The letter is given in lower case and listed in upper case.
  files_.AddDrive('d');
  EXPECT_EQ(files_.Drives(), (std::vector<char>{'C', 'D'}));
  EXPECT_TRUE(files_.IsDirectory("D:\\"));
  EXPECT_TRUE(files_.IsDirectory("d:"));
  EXPECT_EQ(Names("D:\\"), Strings{});
  ASSERT_EQ(ErrorOf(files_.WriteAllAtomic("D:\\autorun.inf", Bytes("[autorun]"))), 0);
  EXPECT_EQ(Names("D:\\"), Strings{"autorun.inf"});
  EXPECT_EQ(Names("C:\\"), Strings{});
  // A drive's root is no file to replace, delete or rename.
  EXPECT_EQ(ErrorOf(files_.WriteAllAtomic("D:\\", Bytes("x"))), errc::PathFileAccessError);
  EXPECT_EQ(ErrorOf(files_.ForceDelete("D:\\")), errc::PathFileAccessError);
  EXPECT_NE(ErrorOf(files_.Rename("D:\\", "C:\\D")), 0);
  // A rename does not move a file from one drive to another.
  EXPECT_EQ(ErrorOf(files_.Rename("D:\\autorun.inf", "C:\\autorun.inf")), errc::PathFileAccessError);
}

TEST_F(FakeFilesTest, AttributesBehaveAsOnWindows) {
  ASSERT_EQ(ErrorOf(files_.AddFile("C:\\f.txt", "x")), 0);
  EXPECT_EQ(files_.GetAttributes("C:\\f.txt"), attr::Archive);
  ASSERT_EQ(ErrorOf(files_.SetAttributes("C:\\f.txt", 0)), 0);
  // With no marks left the result is Normal, not 0.
  EXPECT_EQ(files_.GetAttributes("C:\\f.txt"), attr::Normal);
  // The Directory bit is dropped: a caller cannot turn a file into a folder by setting attributes.
  ASSERT_EQ(ErrorOf(files_.SetAttributes("C:\\f.txt", attr::Hidden | attr::System | attr::Directory)), 0);
  EXPECT_EQ(files_.GetAttributes("C:\\f.txt"), attr::Hidden | attr::System);

  // Replacing a file keeps its marks; the read-only mark of a folder protects nothing.
  ASSERT_EQ(ErrorOf(files_.WriteAllAtomic("C:\\f.txt", Bytes("new"))), 0);
  EXPECT_EQ(files_.GetAttributes("C:\\f.txt"), attr::Hidden | attr::System);
  ASSERT_EQ(ErrorOf(files_.AddFolder("C:\\Ro")), 0);
  ASSERT_EQ(ErrorOf(files_.SetAttributes("C:\\Ro", attr::ReadOnly)), 0);
  // Directory is reported although only ReadOnly was set, since it comes from the kind of entry.
  EXPECT_EQ(files_.GetAttributes("C:\\Ro"), attr::ReadOnly | attr::Directory);
  EXPECT_EQ(ErrorOf(files_.WriteAllAtomic("C:\\Ro\\inside.txt", Bytes("x"))), 0);
}

TEST_F(FakeFilesTest, LocksHoldUntilUnlockedAndProtectTheirFolder) {
  ASSERT_EQ(ErrorOf(files_.AddFile("C:\\Q\\held.bin", "x")), 0);
  ASSERT_EQ(ErrorOf(files_.Lock("C:\\q\\HELD.bin")), 0);
  // Moving the folder would move the locked file inside it, so the lock blocks the rename.
  // Attributes and listing stay available, as the next lines show.
  EXPECT_EQ(ErrorOf(files_.Rename("C:\\Q", "C:\\R")), errc::PermissionDenied);
  EXPECT_EQ(files_.GetAttributes("C:\\Q\\held.bin"), attr::Archive);
  EXPECT_EQ(Names("C:\\Q"), Strings{"held.bin"});
  ASSERT_EQ(ErrorOf(files_.Unlock("C:\\Q\\held.bin")), 0);
  EXPECT_EQ(ErrorOf(files_.Rename("C:\\Q", "C:\\R")), 0);
  EXPECT_EQ(Get("C:\\R\\held.bin"), "x");
  EXPECT_EQ(ErrorOf(files_.Lock("C:\\R\\missing.bin")), errc::FileNotFound);
}

TEST_F(FakeFilesTest, FullDriveRefusesWritesAndKeepsTheOldContent) {
  ASSERT_EQ(ErrorOf(files_.AddFile("C:\\db.bin", "123456")), 0);
  // The file already uses 6 of these 10 bytes. A replacement of 5 would need 6 + 5 = 11 and is
  // refused.
  files_.SetDriveCapacity('c', 10);
  // The new content needs room beside the old one until the replace.
  EXPECT_EQ(ErrorOf(files_.WriteAllAtomic("C:\\db.bin", Bytes("abcde"))), errc::DiskFull);
  EXPECT_EQ(Get("C:\\db.bin"), "123456");
  // 6 + 4 = 10 just fits. After the replace the old bytes are released, so 4 are in use.
  EXPECT_EQ(ErrorOf(files_.WriteAllAtomic("C:\\db.bin", Bytes("abcd"))), 0);
  EXPECT_EQ(files_.UsedBytes('C'), 4u);
  // Appending needs room only for the added bytes: 4 + 7 = 11 is refused, while 4 + 6 = 10 below
  // fills the drive exactly.
  EXPECT_EQ(ErrorOf(files_.Append("C:\\db.bin", Bytes("1234567"))), errc::DiskFull);
  EXPECT_EQ(Get("C:\\db.bin"), "abcd");
  EXPECT_EQ(ErrorOf(files_.Append("C:\\db.bin", Bytes("123456"))), 0);
  EXPECT_EQ(files_.UsedBytes('C'), 10u);
  // No value lifts the limit, so a drive that was full accepts more.
  files_.SetDriveCapacity('C', std::nullopt);
  EXPECT_EQ(ErrorOf(files_.Append("C:\\db.bin", Bytes("more"))), 0);
}

TEST_F(FakeFilesTest, LinksLeadToTheirTargetsAndLoopsEnd) {
  ASSERT_EQ(ErrorOf(files_.AddFile("C:\\target.txt", "target")), 0);
  ASSERT_EQ(ErrorOf(files_.AddLink("C:\\file-link", "C:\\target.txt")), 0);
  EXPECT_EQ(Get("C:\\file-link"), "target");
  // The size is that of the target's 6 bytes, while the attributes on the next line belong to the
  // link itself.
  EXPECT_EQ(files_.FileSize("C:\\file-link"), 6u);
  EXPECT_EQ(files_.GetAttributes("C:\\file-link"), attr::ReparsePoint);
  EXPECT_EQ(ErrorOf(files_.AddLink("C:\\file-link", "C:\\x")), errc::FileAlreadyExists);

  ASSERT_EQ(ErrorOf(files_.AddLink("C:\\dangling", "C:\\gone")), 0);
  // The link is an entry of its own, so it exists without its target; reading follows it and
  // fails.
  EXPECT_TRUE(files_.Exists("C:\\dangling"));
  EXPECT_FALSE(files_.IsDirectory("C:\\dangling"));
  EXPECT_EQ(ErrorOf(files_.ReadAll("C:\\dangling")), errc::FileNotFound);

  ASSERT_EQ(ErrorOf(files_.AddLink("C:\\loop1", "C:\\loop2")), 0);
  ASSERT_EQ(ErrorOf(files_.AddLink("C:\\loop2", "C:\\loop1")), 0);
  // Following the two links would never end, so the read must give up with an error. Listing the
  // same loop reports a different number.
  EXPECT_EQ(ErrorOf(files_.ReadAll("C:\\loop1")), errc::PathFileAccessError);
  EXPECT_EQ(ErrorOf(files_.ListFolder("C:\\loop1")), errc::PathNotFound);
  EXPECT_EQ(ErrorOf(files_.ReadAll("C:\\loop1\\x")), errc::PathFileAccessError);
}

TEST_F(FakeFilesTest, FolderCannotMoveIntoItself) {
  ASSERT_EQ(ErrorOf(files_.AddFolder("C:\\A\\B")), 0);
  // The destination lies inside the folder being moved, which would cut the whole branch off from
  // the root.
  EXPECT_EQ(ErrorOf(files_.Rename("C:\\A", "C:\\A\\B\\A")), errc::PathFileAccessError);
  EXPECT_TRUE(files_.IsDirectory("C:\\A\\B"));
}

TEST(FakePlatformTest, StartsWithAnEmptyApplicationFolder) {
  FakePlatform fake;
  EXPECT_EQ(fake.system().ApplicationFolder(), "C:\\Kestrix");
  EXPECT_TRUE(fake.files().IsDirectory("C:\\Kestrix"));
  auto entries = fake.files().ListFolder("C:\\Kestrix");
  ASSERT_TRUE(entries.ok());
  EXPECT_TRUE(entries->empty());
  // Both accessors give the same object, so what a test scripts through fakeFiles is what code
  // under test sees through files.
  EXPECT_EQ(&fake.files(), &fake.fakeFiles());
}

}  // namespace
}  // namespace platform::fake
