// The contract of platform::Files, run against every implementation of this build.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ContractTarget.h"
#include "FilesFixture.h"
#include "platform/Files.h"

namespace platform::contract {
namespace {

namespace errc = base::errc;

// Checks that platform::Files behaves alike on the fake and native targets, down to the error
// number for a cause. A test lays out files and folders below its target's root through the
// fixture, makes its calls, and then reads content, attributes or the sorted listing back, so an
// unwanted change or a leftover file shows. ErrorOf turns a result into a number, with 0 for
// success. Tests that need links or held locks skip where the target cannot make them. The path
// helpers are covered too, and their answers depend on the separator and case rules of the
// platform.
class FilesContract : public FilesFixture {};

using Strings = std::vector<std::string>;

// A read past the end is a success with fewer bytes or none, not an error: offset 6 with size 10
// in this 10-byte file gives the 4 bytes 6789.
TEST_P(FilesContract, ReadAtReadsWithinTheFileAndNothingBeyondIt) {
  Put(At("data.bin"), "0123456789");
  struct Case {
    uint64_t offset;
    size_t size;
    std::string expected;
  };
  // UINT64_MAX guards the bounds arithmetic: offset plus size 4 wraps to 3, which would look like
  // a position inside the file if the sum were compared with the length. 1 << 40 does the same for
  // an offset cut to 32 bits, which would become 0.
  const Case cases[] = {
      {0, 4, "0123"}, {3, 4, "3456"},      {6, 10, "6789"},  // short at the end
      {9, 1, "9"},    {10, 4, ""},         {1000, 4, ""},    // at and beyond the end
      {0, 0, ""},     {1ull << 40, 4, ""}, {UINT64_MAX, 4, ""},
  };
  for (const Case& c : cases) {
    // The filler differs from the digits in the file, so a byte that is counted as read but was
    // not written fails the comparison.
    std::vector<uint8_t> buffer(c.size, 0xEE);
    auto read = files().ReadAt(At("data.bin"), c.offset, buffer);
    ASSERT_TRUE(read.ok()) << "offset " << c.offset << " error " << read.error().number;
    EXPECT_EQ(*read, c.expected.size()) << "offset " << c.offset;
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*read)), c.expected)
        << "offset " << c.offset;
  }
}

TEST_P(FilesContract, ReadFailuresNameTheirCause) {
  Put(At("file.bin"), "content");
  MakeFolder(At("folder"));
  std::string withNul = At("file.bin");
  // The length of 5 is given because a string built from a plain literal would stop at the NUL and
  // add nothing.
  withNul += std::string("\0.txt", 5);
  struct Case {
    const char* what;
    std::string path;
    int number;
  };
  const Case cases[] = {
      {"missing file", At("missing.bin"), errc::FileNotFound},
      {"missing folder part", At("no-such-folder/file.bin"), errc::PathNotFound},
      {"file used as a folder", At("file.bin/inner.bin"), errc::PathNotFound},
      {"folder", At("folder"), errc::PathFileAccessError},
      {"empty path", "", errc::BadFileNameOrNumber},
      // The C calls would cut the path at the NUL and read file.bin instead.
      {"NUL inside", withNul, errc::BadFileNameOrNumber},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> buffer(4);
    EXPECT_EQ(ErrorOf(files().ReadAt(c.path, 0, buffer)), c.number) << c.what;
    EXPECT_EQ(ErrorOf(files().ReadAll(c.path)), c.number) << c.what;
    EXPECT_EQ(ErrorOf(files().ReadAllLarge(c.path)), c.number) << c.what;
  }
}

TEST_P(FilesContract, ReadAllReturnsEveryByte) {
  Put(At("empty.bin"), "");
  auto empty = files().ReadAll(At("empty.bin"));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());

  std::string large(300000, '\0');
  // The second term shifts the pattern, which would otherwise repeat every 256 bytes: byte 0 is 0
  // and byte 256 is (1792 + 1) & 0xFF = 1. Blocks that were swapped or read twice therefore show.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  Put(At("large.bin"), large);
  EXPECT_EQ(Get(At("large.bin")), large);
  EXPECT_EQ(files().FileSize(At("large.bin")), large.size());

  // Large enough for the buffer of a large read to come from huge pages where they exist.
  std::string huge(3 << 20, '\0');
  for (size_t i = 0; i < huge.size(); ++i) huge[i] = static_cast<char>((i * 13 + i / 4093) & 0xFF);
  Put(At("huge.bin"), huge);
  for (const char* name : {"empty.bin", "large.bin", "huge.bin"}) {
    // ReadAllLarge is compared with what ReadAll returns through Get, so the two readers must
    // agree from no bytes up to 3 MiB.
    auto whole = files().ReadAllLarge(At(name));
    ASSERT_TRUE(whole.ok()) << name;
    const std::span<const uint8_t> bytes = whole->bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Get(At(name))) << name;
  }
}

TEST_P(FilesContract, WriteAllAtomicCreatesAndReplacesLeavingNoTemporaryFile) {
  Put(At("Signature.ZEQGuard"), "the first and longer content");
  EXPECT_EQ(Get(At("Signature.ZEQGuard")), "the first and longer content");
  // The second content is shorter than the first, so bytes left over from the old file would show
  // after it.
  Put(At("Signature.ZEQGuard"), "second");
  EXPECT_EQ(Get(At("Signature.ZEQGuard")), "second");
  // An equal listing proves that no temporary file stayed beside the target, whatever name it was
  // given.
  EXPECT_EQ(Names(target_->Root()), Strings{"Signature.ZEQGuard"});
}

TEST_P(FilesContract, WriteAllAtomicRefusesReadOnlyTargetAndLeavesItUnchanged) {
  Put(At("locked.db"), "original");
  ASSERT_EQ(ErrorOf(files().SetAttributes(At("locked.db"), attr::ReadOnly)), 0);
  // POSIX lets a rename replace a read-only file, because the folder's permissions decide, so an
  // implementation that writes a temporary file and renames it has to check the attribute itself.
  EXPECT_EQ(ErrorOf(files().WriteAllAtomic(At("locked.db"), Bytes("replacement"))), errc::PermissionDenied);
  EXPECT_EQ(Get(At("locked.db")), "original");
  EXPECT_TRUE(files().GetAttributes(At("locked.db")).value_or(0) & attr::ReadOnly);
  EXPECT_EQ(Names(target_->Root()), Strings{"locked.db"});
}

TEST_P(FilesContract, WriteAllAtomicFailuresLeaveNothingBehind) {
  MakeFolder(At("folder"));
  EXPECT_EQ(ErrorOf(files().WriteAllAtomic(At("missing/new.db"), Bytes("x"))), errc::PathNotFound);
  EXPECT_FALSE(files().Exists(At("missing")));
  // A folder at the target name is refused even though it is empty, and its listing below shows
  // that nothing was written into it.
  EXPECT_EQ(ErrorOf(files().WriteAllAtomic(At("folder"), Bytes("x"))), errc::PathFileAccessError);
  EXPECT_TRUE(files().IsDirectory(At("folder")));
  EXPECT_EQ(Names(target_->Root()), Strings{"folder"});
  EXPECT_EQ(Names(At("folder")), Strings{});
}

TEST_P(FilesContract, WriteAllAtomicThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
  MakeFolder(At("real"));
  Put(At("real/db"), "old");
  if (!target_->MakeFileLink(At("db"), At("real/db"))) GTEST_SKIP() << "cannot make a link here";
  // Renaming a temporary file onto the link's own name would replace the link and leave real/db
  // old. The write therefore has to land on the file that the link names.
  ASSERT_EQ(ErrorOf(files().WriteAllAtomic(At("db"), Bytes("new"))), 0);
  EXPECT_TRUE(files().GetAttributes(At("db")).value_or(0) & attr::ReparsePoint) << "the link stays a link";
  EXPECT_EQ(Get(At("real/db")), "new");
  // Both folders are listed because a temporary file could stay beside the link or beside the real
  // file.
  EXPECT_EQ(Names(target_->Root()), (Strings{"db", "real"}));
  EXPECT_EQ(Names(At("real")), Strings{"db"});
  EXPECT_EQ(files().FinalTarget(At("db")), At("real/db"));
  EXPECT_EQ(files().FinalTarget(At("real/db")), At("real/db"));

  // A read-only file stays as it is, whichever name it is reached by.
  ASSERT_EQ(ErrorOf(files().SetAttributes(At("real/db"), attr::ReadOnly)), 0);
  EXPECT_EQ(ErrorOf(files().WriteAllAtomic(At("db"), Bytes("newer"))), errc::PermissionDenied);
  EXPECT_EQ(Get(At("real/db")), "new");

  // A link that leads nowhere chooses no place for a new file; one to a folder is refused.
  if (!target_->MakeFileLink(At("dangling"), At("real/missing"))) GTEST_SKIP() << "cannot make a link here";
  // The link takes the name, yet its target does not exist. Refusing the write keeps real/missing
  // from being created through it.
  EXPECT_EQ(ErrorOf(files().WriteAllAtomic(At("dangling"), Bytes("x"))), errc::PathFileAccessError);
  EXPECT_FALSE(files().Exists(At("real/missing")));
  EXPECT_TRUE(files().GetAttributes(At("dangling")).value_or(0) & attr::ReparsePoint);
  if (target_->MakeFolderLink(At("folder-link"), At("real"))) {
    EXPECT_EQ(ErrorOf(files().WriteAllAtomic(At("folder-link"), Bytes("x"))), errc::PathFileAccessError);
    EXPECT_EQ(Names(At("real")), Strings{"db"});
  }
}

TEST_P(FilesContract, LockFileCreatesItsFileAndALockHeldIsNotTakenTwice) {
  auto lock = files().LockFile(At("db.lock"));
  ASSERT_TRUE(lock.ok()) << lock.error().number;
  EXPECT_TRUE(files().Exists(At("db.lock")));
  if (!target_->IsNative()) {
    // The fake holds one thread: it refuses where a real system would wait.
    EXPECT_EQ(ErrorOf(files().LockFile(At("db.lock"))), errc::PermissionDenied);
  }
  // Resetting the held lock releases it, which the next call needs: otherwise a native target
  // would wait for a lock this test holds.
  lock->reset();
  EXPECT_EQ(ErrorOf(files().LockFile(At("db.lock"))), 0);
  EXPECT_EQ(ErrorOf(files().LockFile(At("missing/db.lock"))), errc::PathNotFound);
  MakeFolder(At("folder.lock"));
  EXPECT_EQ(ErrorOf(files().LockFile(At("folder.lock"))), errc::PathFileAccessError);
}

TEST_P(FilesContract, LockedFileRefusesEveryChangeAndReadUntilReleased) {
  Put(At("held.bin"), "kept");
  // The hold lasts as long as this pointer; null means that the target could not take such a lock,
  // and then the test is skipped.
  auto hold = target_->HoldLocked(At("held.bin"));
  if (!hold) GTEST_SKIP() << "this platform cannot hold a file locked";
  std::vector<uint8_t> buffer(4);
  EXPECT_EQ(ErrorOf(files().ReadAt(At("held.bin"), 0, buffer)), errc::PermissionDenied);
  EXPECT_EQ(ErrorOf(files().ReadAll(At("held.bin"))), errc::PermissionDenied);
  EXPECT_EQ(ErrorOf(files().Append(At("held.bin"), Bytes("more"))), errc::PermissionDenied);
  EXPECT_EQ(ErrorOf(files().WriteAllAtomic(At("held.bin"), Bytes("new"))), errc::PermissionDenied);
  EXPECT_EQ(ErrorOf(files().ForceDelete(At("held.bin"))), errc::PermissionDenied);
  EXPECT_EQ(ErrorOf(files().Rename(At("held.bin"), At("moved.bin"))), errc::PermissionDenied);
  EXPECT_TRUE(files().Exists(At("held.bin")));
  // The release comes before Get, which reads the file and would otherwise return an error text
  // instead of the content.
  hold.reset();
  EXPECT_EQ(Get(At("held.bin")), "kept");
  // The refused replace left no temporary file behind.
  EXPECT_EQ(Names(target_->Root()), Strings{"held.bin"});
}

TEST_P(FilesContract, AppendCreatesThenExtends) {
  ASSERT_EQ(ErrorOf(files().Append(At("ZEQ_log.txt"), Bytes("first\n"))), 0);
  ASSERT_EQ(ErrorOf(files().Append(At("ZEQ_log.txt"), Bytes("second\n"))), 0);
  ASSERT_EQ(ErrorOf(files().Append(At("ZEQ_log.txt"), Bytes(""))), 0);
  EXPECT_EQ(Get(At("ZEQ_log.txt")), "first\nsecond\n");
}

TEST_P(FilesContract, AppendFailuresChangeNothing) {
  Put(At("readonly.txt"), "as it was");
  ASSERT_EQ(ErrorOf(files().SetAttributes(At("readonly.txt"), attr::ReadOnly)), 0);
  MakeFolder(At("folder"));
  EXPECT_EQ(ErrorOf(files().Append(At("readonly.txt"), Bytes("more"))), errc::PermissionDenied);
  EXPECT_EQ(Get(At("readonly.txt")), "as it was");
  EXPECT_EQ(ErrorOf(files().Append(At("missing/log.txt"), Bytes("x"))), errc::PathNotFound);
  EXPECT_EQ(ErrorOf(files().Append(At("folder"), Bytes("x"))), errc::PathFileAccessError);
  EXPECT_EQ(Names(target_->Root()), (Strings{"folder", "readonly.txt"}));
}

TEST_P(FilesContract, ExistsIsDirectoryAndFileSizeTellFilesFromFolders) {
  Put(At("file.bin"), "12345");
  MakeFolder(At("folder"));
  struct Case {
    std::string path;
    bool exists;
    bool isDirectory;
    // No size is different from size 0: folders and missing paths give nullopt, so a caller can
    // tell them from an empty file.
    std::optional<uint64_t> size;
  };
  const Case cases[] = {
      {At("file.bin"), true, false, 5},
      {At("folder"), true, true, std::nullopt},
      {target_->Root(), true, true, std::nullopt},
      {At("missing.bin"), false, false, std::nullopt},
      {At("missing/file.bin"), false, false, std::nullopt},
      {"", false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files().Exists(c.path), c.exists) << c.path;
    EXPECT_EQ(files().IsDirectory(c.path), c.isDirectory) << c.path;
    EXPECT_EQ(files().FileSize(c.path), c.size) << c.path;
  }
}

TEST_P(FilesContract, AttributesRoundTripReadOnly) {
  Put(At("file.bin"), "x");
  MakeFolder(At("folder"));
  // The fallback has every bit set, so a file whose attributes cannot be read fails the check
  // below instead of passing as plain.
  const uint32_t fresh = files().GetAttributes(At("file.bin")).value_or(0xFFFFFFFF);
  EXPECT_EQ(fresh & (attr::ReadOnly | attr::Directory | attr::ReparsePoint), 0u) << fresh;
  EXPECT_TRUE(files().GetAttributes(At("folder")).value_or(0) & attr::Directory);

  ASSERT_EQ(ErrorOf(files().SetAttributes(At("file.bin"), attr::ReadOnly)), 0);
  EXPECT_TRUE(files().GetAttributes(At("file.bin")).value_or(0) & attr::ReadOnly);
  EXPECT_EQ(Get(At("file.bin")), "x");
  // SetAttributes replaces the earlier setting instead of adding to it, so 0 takes ReadOnly away.
  ASSERT_EQ(ErrorOf(files().SetAttributes(At("file.bin"), 0)), 0);
  EXPECT_FALSE(files().GetAttributes(At("file.bin")).value_or(attr::ReadOnly) & attr::ReadOnly);

  EXPECT_EQ(files().GetAttributes(At("missing.bin")), std::nullopt);
  EXPECT_EQ(ErrorOf(files().SetAttributes(At("missing.bin"), 0)), errc::FileNotFound);
}

TEST_P(FilesContract, DeleteRefusesReadOnlyFileThatForceDeleteRemoves) {
  Put(At("plain.exe"), "x");
  Put(At("guarded.exe"), "y");
  ASSERT_EQ(ErrorOf(files().SetAttributes(At("guarded.exe"), attr::ReadOnly | attr::Hidden)), 0);

  EXPECT_EQ(ErrorOf(files().Delete(At("plain.exe"))), 0);
  EXPECT_FALSE(files().Exists(At("plain.exe")));
  // POSIX unlink looks at the folder's permissions and not at the file's, so Delete has to check
  // for read-only itself to give the same refusal as Windows.
  EXPECT_EQ(ErrorOf(files().Delete(At("guarded.exe"))), errc::PermissionDenied);
  EXPECT_EQ(Get(At("guarded.exe")), "y");
  EXPECT_EQ(ErrorOf(files().ForceDelete(At("guarded.exe"))), 0);
  EXPECT_FALSE(files().Exists(At("guarded.exe")));
}

TEST_P(FilesContract, DeleteFailuresNameTheirCause) {
  MakeFolder(At("folder"));
  struct Case {
    std::string path;
    int number;
  };
  const Case cases[] = {
      {At("missing.bin"), errc::FileNotFound},
      {At("missing/file.bin"), errc::PathNotFound},
      {At("folder"), errc::PathFileAccessError},
  };
  // Neither call removes a folder, and this one is empty, so the refusal does not depend on its
  // content. ForceDelete is no stronger here than Delete.
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf(files().Delete(c.path)), c.number) << c.path;
    EXPECT_EQ(ErrorOf(files().ForceDelete(c.path)), c.number) << c.path;
  }
  EXPECT_TRUE(files().IsDirectory(At("folder")));
}

TEST_P(FilesContract, RenameMovesButNeverReplaces) {
  Put(At("tool.exe"), "tool");
  Put(At("other.exe"), "other");
  ASSERT_EQ(ErrorOf(files().Rename(At("tool.exe"), At("tool.exe.zeq"))), 0);
  EXPECT_FALSE(files().Exists(At("tool.exe")));
  EXPECT_EQ(Get(At("tool.exe.zeq")), "tool");

  // A POSIX rename would silently replace the target, so the contract asks for a refusal with both
  // files left intact.
  EXPECT_EQ(ErrorOf(files().Rename(At("other.exe"), At("tool.exe.zeq"))), errc::FileAlreadyExists);
  EXPECT_EQ(Get(At("other.exe")), "other");
  EXPECT_EQ(Get(At("tool.exe.zeq")), "tool");

  // The number tells which side is at issue: a missing source is FileNotFound, a missing folder
  // for the new name is PathNotFound.
  EXPECT_EQ(ErrorOf(files().Rename(At("missing.exe"), At("new.exe"))), errc::FileNotFound);
  EXPECT_EQ(ErrorOf(files().Rename(At("other.exe"), At("missing/other.exe"))), errc::PathNotFound);
  EXPECT_EQ(Get(At("other.exe")), "other");

  // A read-only file can be renamed, as on Windows.
  ASSERT_EQ(ErrorOf(files().SetAttributes(At("other.exe"), attr::ReadOnly)), 0);
  EXPECT_EQ(ErrorOf(files().Rename(At("other.exe"), At("renamed.exe"))), 0);
  EXPECT_EQ(Get(At("renamed.exe")), "other");
}

TEST_P(FilesContract, RenameMovesAFolderWithItsContent) {
  MakeFolder(At("Quarantine"));
  Put(At("Quarantine/item.zeq"), "item");
  ASSERT_EQ(ErrorOf(files().Rename(At("Quarantine"), At("Moved"))), 0);
  EXPECT_FALSE(files().Exists(At("Quarantine")));
  EXPECT_EQ(Get(At("Moved/item.zeq")), "item");
}

TEST_P(FilesContract, ListFolderListsEveryEntryOnceWithNamesThatRoundTrip) {
  // Chinese names, and characters that code page 936 cannot hold.
  const std::string fileNames[] = {"plain.txt", "病毒样本.exe", "ü😀.bin", ".hidden"};
  // Each file holds its own name, so its size is the number of UTF-8 bytes in it: ü😀.bin takes 2 +
  // 4 + 4 = 10. Content read back through a listed name then proves that the name leads to the
  // right file.
  for (const auto& name : fileNames) Put(At(name), name);
  MakeFolder(At("子目录"));

  auto entries = files().ListFolder(target_->Root());
  ASSERT_TRUE(entries.ok()) << entries.error().number;
  // Names sorts by bytes, not by alphabet: the dot (0x2E) comes before p (0x70), then ü (0xC3), 子
  // (0xE5) and 病 (0xE7).
  EXPECT_EQ(Names(target_->Root()), (Strings{".hidden", "plain.txt", "ü😀.bin", "子目录", "病毒样本.exe"}));
  for (const auto& entry : *entries) {
    SCOPED_TRACE(entry.name);
    EXPECT_FALSE(entry.IsLink());
    if (entry.name == "子目录") {
      EXPECT_TRUE(entry.IsDirectory());
      EXPECT_EQ(entry.size, 0u);
      EXPECT_TRUE(files().IsDirectory(JoinPath(files(), target_->Root(), entry.name)));
    } else {
      EXPECT_FALSE(entry.IsDirectory());
      EXPECT_EQ(entry.size, entry.name.size());
      EXPECT_EQ(Get(JoinPath(files(), target_->Root(), entry.name)), entry.name);
    }
  }
}

TEST_P(FilesContract, EntryNameKeysAreEqualExactlyForNamesThatReachOneEntry) {
  Put(At("Name.txt"), "ascii");
  Put(At("Ärger.exe"), "latin");
  Put(At("Δ病毒.bin"), "greek");
  const std::pair<const char*, const char*> names[] = {
      {"Name.txt", "Name.txt"},   {"Name.txt", "NAME.TXT"},   {"Name.txt", "name.txt"},   {"Name.txt", "Name.tx"},
      {"Ärger.exe", "ÄRGER.EXE"}, {"Ärger.exe", "ärger.exe"}, {"Ärger.exe", "Arger.exe"}, {"Δ病毒.bin", "δ病毒.BIN"},
  };
  for (const auto& [stored, asked] : names) {
    SCOPED_TRACE(std::string(stored) + " / " + asked);
    // The file system itself says whether two spellings meet, so the table fits case-sensitive and
    // case-insensitive targets alike. If NAME.TXT finds Name.txt the keys must be equal; if not,
    // they must differ.
    const bool reaches = files().Exists(At(asked));
    EXPECT_EQ(files().EntryNameKey(asked) == files().EntryNameKey(stored), reaches);
  }
}

TEST_P(FilesContract, ListFolderFailsForWhatIsNotAFolder) {
  Put(At("file.bin"), "x");
  MakeFolder(At("empty"));
  EXPECT_EQ(Names(At("empty")), Strings{});
  EXPECT_EQ(ErrorOf(files().ListFolder(At("missing"))), errc::PathNotFound);
  EXPECT_EQ(ErrorOf(files().ListFolder(At("missing/deeper"))), errc::PathNotFound);
  EXPECT_EQ(ErrorOf(files().ListFolder(At("file.bin"))), errc::PathNotFound);
}

TEST_P(FilesContract, LinksAreListedAsLinksAndNeverAsFolders) {
  MakeFolder(At("target"));
  Put(At("target/inside.txt"), "inside");
  if (!target_->MakeFolderLink(At("link"), At("target"))) GTEST_SKIP() << "cannot make a link here";

  auto entries = files().ListFolder(target_->Root());
  ASSERT_TRUE(entries.ok());
  const auto link = std::find_if(entries->begin(), entries->end(), [](auto& e) { return e.name == "link"; });
  ASSERT_NE(link, entries->end());
  EXPECT_TRUE(link->IsLink());
  EXPECT_FALSE(link->IsDirectory()) << "a walk would enter the link";
  const uint32_t attributes = files().GetAttributes(At("link")).value_or(0);
  EXPECT_TRUE(attributes & attr::ReparsePoint);
  // Windows itself marks a folder link with both bits, so Directory has to be taken out for a walk
  // that tests it alone to stay outside the link.
  EXPECT_FALSE(attributes & attr::Directory);

  // The link leads to its folder when a caller asks for it by name.
  EXPECT_TRUE(files().IsDirectory(At("link")));
  EXPECT_EQ(Get(At("link/inside.txt")), "inside");

  // Deleting the link removes the link only.
  EXPECT_EQ(ErrorOf(files().Delete(At("link"))), 0);
  EXPECT_FALSE(files().Exists(At("link")));
  EXPECT_EQ(Get(At("target/inside.txt")), "inside");
}

TEST_P(FilesContract, CreateFolderNeedsItsParentAndAcceptsAnExistingFolder) {
  EXPECT_EQ(ErrorOf(files().CreateFolder(At("Quarantine"))), 0);
  EXPECT_TRUE(files().IsDirectory(At("Quarantine")));
  // Creating a folder that exists succeeds, so callers need not check first; a file at the name is
  // refused further down.
  EXPECT_EQ(ErrorOf(files().CreateFolder(At("Quarantine"))), 0);
  EXPECT_EQ(ErrorOf(files().CreateFolder(At("missing/Log"))), errc::PathNotFound);
  EXPECT_FALSE(files().Exists(At("missing")));
  Put(At("file.bin"), "x");
  EXPECT_EQ(ErrorOf(files().CreateFolder(At("file.bin"))), errc::FileAlreadyExists);
  EXPECT_EQ(Get(At("file.bin")), "x");
}

// Windows limits plain paths to 260 characters (MAX_PATH). Five parts of 61 characters with four
// separators make 309, and the file name with its separator adds 14, so 323 characters follow the
// root and its separator.
TEST_P(FilesContract, PathsLongerThan260CharactersWork) {
  const std::string part(60, 'd');
  std::string relative;
  for (int depth = 0; depth < 5; ++depth) {
    relative += (depth > 0 ? "/" : "") + part + std::to_string(depth);
    MakeFolder(At(relative));
  }
  const std::string file = At(relative + "/deep file.bin");
  ASSERT_GT(file.size(), 300u);
  Put(file, "deep");
  EXPECT_EQ(Get(file), "deep");
  ASSERT_EQ(ErrorOf(files().Append(file, Bytes("er"))), 0);
  EXPECT_EQ(Names(At(relative)), Strings{"deep file.bin"});
  EXPECT_EQ(ErrorOf(files().Rename(file, At(relative + "/moved.bin"))), 0);
  EXPECT_EQ(Get(At(relative + "/moved.bin")), "deeper");
  EXPECT_EQ(ErrorOf(files().Delete(At(relative + "/moved.bin"))), 0);
  EXPECT_EQ(Names(At(relative)), Strings{});
}

// The last component and the folder above it, and which paths are one, by the
// platform's own rules: Windows takes '/' as a separator too and ignores case.
TEST_P(FilesContract, PathPiecesAndSamePathFollowThePlatformsRules) {
  const bool windows = WindowsPaths(files());
  const std::string sep(1, files().Separator());
  const std::string root = target_->Root();
  struct Case {
    std::string path, fileName, folder;
  };
  // FolderOf drops the separator even when the folder is the root: a separator followed by b.exe
  // gives an empty folder. A backslash is an ordinary character outside Windows, so a\b.exe is
  // then one file name.
  const Case cases[] = {
      {root + sep + "a" + sep + "b.exe", "b.exe", root + sep + "a"},
      {root + sep + "b.exe", "b.exe", root},
      {"b.exe", "b.exe", ""},
      {sep + "b.exe", "b.exe", ""},
      {root + sep, "", root},
      {"a/b.exe", "b.exe", "a"},
      {"a\\b.exe", windows ? "b.exe" : "a\\b.exe", windows ? "a" : ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileName(files(), c.path), c.fileName) << c.path;
    EXPECT_EQ(FolderOf(files(), c.path), c.folder) << c.path;
  }
  // The folder to open for a file: a root keeps its separator, a bare name is here.
  struct Holding {
    std::string path, holding;
    bool full;
    size_t rootLength;
  };
  const std::vector<Holding> holdings =
      windows ? std::vector<Holding>{{"C:\\a\\b.exe", "C:\\a", true, 3},
                                     {"C:\\b.exe", "C:\\", true, 3},
                                     {"C:/b.exe", "C:/", false, 3},
                                     {"C:b.exe", "", false, 3},
                                     {"\\\\server\\share\\b.exe", "\\\\server\\share", true, 15},
                                     {"\\\\server\\share", "\\\\server", true, 14},
                                     {"b.exe", "", false, 3},
                                     {"/tmp/b.exe", "/tmp", false, 3}}
              : std::vector<Holding>{{"/a/b.exe", "/a", true, 1},
                                     {"/b.exe", "/", true, 1},
                                     {"b.exe", "", false, 1},
                                     {"a/b.exe", "a", false, 1},
                                     {"C:\\a\\b.exe", "", false, 1}};
  for (const Holding& h : holdings) {
    EXPECT_EQ(HoldingFolder(files(), h.path), h.holding) << h.path;
    const FolderAndName split = SplitForOpening(files(), h.path);
    // An empty holding folder means the current one, and SplitForOpening writes that as a dot to
    // give a name that can be opened.
    EXPECT_EQ(split.folder, h.holding.empty() ? "." : h.holding) << h.path;
    EXPECT_EQ(split.name, FileName(files(), h.path)) << h.path;
    EXPECT_EQ(IsFullPath(files(), h.path), h.full) << h.path;
    // The length is compared for full paths alone; the numbers in the other rows are never read.
    if (h.full) {
      EXPECT_EQ(RootLength(files(), h.path), h.rootLength) << h.path;
    }
  }
  EXPECT_TRUE(IsFullPath(files(), root + sep + "b.exe"));

  const std::string path = root + sep + "Quarantine" + sep + "Item.zeq";
  EXPECT_TRUE(SamePath(files(), path, path));
  EXPECT_EQ(SamePath(files(), path, root + sep + "QUARANTINE" + sep + "item.ZEQ"), windows);
  EXPECT_FALSE(SamePath(files(), path, path + "x"));
}

TEST_P(FilesContract, JoinPathPutsExactlyOneSeparatorBetween) {
  const std::string sep(1, files().Separator());
  const std::string root = target_->Root();
  EXPECT_EQ(JoinPath(files(), root, "Log"), root + sep + "Log");
  EXPECT_EQ(JoinPath(files(), root + sep, "Log"), root + sep + "Log");
  // An empty folder adds no separator, because /Log would point at the root instead of at a name
  // in the current folder.
  EXPECT_EQ(JoinPath(files(), "", "Log"), "Log");
}

TEST_P(FilesContract, AFileOpenedToDescribeItGivesTheStampOfWhatItReads) {
  Put(At("app.exe"), "first content");
  auto first = files().OpenToDescribe(At("app.exe"));
  ASSERT_TRUE(first.ok()) << first.error().number;
  const auto stamp = (*first)->Stamp();
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->size, 13u);
  EXPECT_EQ(stamp->identity, (*first)->Identity());
  std::vector<uint8_t> buffer(64);
  auto read = (*first)->ReadAt(0, buffer);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*read)), "first content");
  // A file without a version resource says so.
  EXPECT_EQ(ErrorOf((*first)->ReadVersionResource()), errc::PathFileAccessError);
  // The handle is closed before the name is given new content, since Windows may refuse to replace
  // a file that is held open.
  first->reset();

  // Another file under the same name, even of the same size, has another stamp.
  Put(At("app.exe"), "other content");
  auto second = files().OpenToDescribe(At("app.exe"));
  ASSERT_TRUE(second.ok()) << second.error().number;
  ASSERT_TRUE((*second)->Stamp().has_value());
  EXPECT_EQ((*second)->Stamp()->size, 13u);
  // Both contents have 13 bytes, so size cannot tell them apart and the difference has to come
  // from another part of the stamp.
  EXPECT_NE((*second)->Stamp(), stamp);

  MakeFolder(At("folder"));
  EXPECT_EQ(ErrorOf(files().OpenToDescribe(At("folder"))), errc::PathFileAccessError);
  EXPECT_EQ(ErrorOf(files().OpenToDescribe(At("missing.exe"))), errc::FileNotFound);
  EXPECT_EQ(ErrorOf(files().OpenToDescribe("")), errc::BadFileNameOrNumber);
  // A link at the name is not followed, whatever it leads to.
  if (!target_->MakeFileLink(At("link.exe"), At("app.exe"))) GTEST_SKIP() << "cannot make a link here";
  EXPECT_EQ(ErrorOf(files().OpenToDescribe(At("link.exe"))), errc::PathFileAccessError);
}

// The parameter is a factory, not a target: SetUp calls it anew, so each test starts with its own
// target. NameOf puts Fake or the native name into the test's name.
INSTANTIATE_TEST_SUITE_P(Platforms, FilesContract, ::testing::ValuesIn(AllTargets()), NameOf);

}  // namespace
}  // namespace platform::contract
