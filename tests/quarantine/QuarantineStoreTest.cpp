// The quarantine store on the fake machine: item names, verified containers, ending
// the programs that run a file, restore, delete, delete all and the log.
#include "quarantine/engine/QuarantineStore.h"

#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "platform/fake/FakePlatform.h"
#include "quarantine/engine/ActivityLog.h"
#include "quarantine/engine/ModQuarantine.h"
#include "quarantine/engine/PathPiece.h"
#include "signatures/engine/Fingerprint.h"

namespace quarantine {
namespace {

// Runs the quarantine store through its whole cycle on a fake machine: files become items, items
// are restored or deleted, and the tests compare the outcome, the folder's contents and the log.
// The fixture gives its helpers and the store the same platform, so a test can prepare files,
// processes, locks and the clock before it calls the store. Other suites build their own platform,
// either changing the tree between match and quarantine or wrapping the file calls to report false
// sizes or damage what is written. The last tests cover the naming, path, log and temporary file
// helpers directly.
constexpr const char* kQ = "C:\\Kestrix\\Quarantine";

// The span borrows the string's storage, so the string must outlive every use of the result.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Q(const std::string& name) { return std::string(kQ) + "\\" + name; }

class QuarantineStoreTest : public ::testing::Test {
 protected:
  // ASSERT_TRUE needs a function returning void, and a failure here ends only this helper; the
  // calling test goes on.
  void AddFile(const std::string& path, const std::string& content) {
    ASSERT_TRUE(fake_.fakeFiles().AddFile(path, content).ok()) << path;
  }
  std::string Read(const std::string& path) {
    auto bytes = fake_.files().ReadAll(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
  }
  // The log is kept in code page 936 and converted here to compare with UTF-8 literals. A missing
  // log and an empty one both give an empty string.
  std::string LogText() {
    auto bytes = fake_.files().ReadAll(LogFilePath(fake_));
    if (!bytes) return {};
    return base::text::Cp936ToUtf8Lossy(std::string(bytes->begin(), bytes->end()));
  }
  /// Every file name in the quarantine folder, items or not (staging files included).
  std::vector<std::string> FolderNames() {
    std::vector<std::string> names;
    // A folder that cannot be listed gives an empty list, so an empty result does not prove that
    // the folder exists.
    if (auto listing = fake_.files().ListFolder(kQ)) {
      for (const auto& entry : *listing) {
        // Folders are left out, which keeps the folder of origin records from appearing among the
        // names.
        if (!entry.IsDirectory()) names.push_back(entry.name);
      }
    }
    return names;
  }

  // Must stay ahead of store_: members are built in this order, and the store is constructed from
  // the platform.
  platform::fake::FakePlatform fake_;
  QuarantineStore store_{fake_};
};

TEST_F(QuarantineStoreTest, QuarantineWritesAVerifiedItemThenDestroysTheOriginal) {
  AddFile("C:\\Downloads\\tool.exe", "MZ malicious payload, compressible compressible compressible");
  const QuarantineOutcome outcome = store_.QuarantineFile("C:\\Downloads\\tool.exe");
  EXPECT_EQ(outcome.status, QuarantineStatus::Quarantined);
  // The item name is the title, a dot, the last three characters of the file name and .zeq:
  // "tool.exe" + ".exe" + ".zeq".
  EXPECT_EQ(outcome.itemName, "tool.exe.exe.zeq");
  EXPECT_FALSE(fake_.files().Exists("C:\\Downloads\\tool.exe"));
  // A single name in the folder also shows that no staging file was left behind.
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"tool.exe.exe.zeq"}));
  // The container restores the content, and quarantining writes no log line.
  EXPECT_FALSE(fake_.files().Exists(LogFilePath(fake_)));
  const RestoreOutcome restored = store_.Restore("tool.exe.exe.zeq");
  ASSERT_TRUE(restored.Restored());
  // Restore writes into the quarantine folder itself, under the item name without its .zeq.
  EXPECT_EQ(Read(Q("tool.exe.exe")), "MZ malicious payload, compressible compressible compressible");
}

TEST_F(QuarantineStoreTest, HiddenExtensionsAndShortNamesGiveSensibleItemNames) {
  fake_.fakeFiles().SetHideExtensions(true);
  AddFile("C:\\d\\tool.exe", "one");
  AddFile("C:\\d\\ab", "two");
  AddFile("C:\\d\\a.js", "three");
  // With extensions hidden the title is only "tool", so the name becomes "tool" + ".exe" + ".zeq".
  EXPECT_EQ(store_.QuarantineFile("C:\\d\\tool.exe").itemName, "tool.exe.zeq");
  fake_.fakeFiles().SetHideExtensions(false);
  // The last three characters come from the name, never from the folder part.
  EXPECT_EQ(store_.QuarantineFile("C:\\d\\ab").itemName, "ab.ab.zeq");
  // The last three characters of "a.js" are ".js", dot included, so the joining dot makes two in a
  // row.
  EXPECT_EQ(store_.QuarantineFile("C:\\d\\a.js").itemName, "a.js..js.zeq");
}

TEST_F(QuarantineStoreTest, TwoSourcesWithOneTitleBothStayRestorable) {
  AddFile("C:\\a\\tool.exe", "first tool");
  AddFile("C:\\b\\tool.exe", "second tool");
  AddFile("C:\\c\\TOOL.exe", "third tool");
  EXPECT_EQ(store_.QuarantineFile("C:\\a\\tool.exe").itemName, "tool.exe.exe.zeq");
  EXPECT_EQ(store_.QuarantineFile("C:\\b\\tool.exe").itemName, "tool.exe (2).exe.zeq");
  // Windows names ignore case: TOOL.exe.exe.zeq would be the first item.
  EXPECT_EQ(store_.QuarantineFile("C:\\c\\TOOL.exe").itemName, "TOOL.exe (3).exe.zeq");
  // The first item still starts as a container does after two more sources with the same title
  // came in.
  EXPECT_EQ(Read(Q("tool.exe.exe.zeq")).substr(0, 2), "HE");
  // Restored in the opposite order to the quarantine, so each item must carry its own content
  // whatever happens to the other.
  ASSERT_TRUE(store_.Restore("tool.exe (2).exe.zeq").Restored());
  ASSERT_TRUE(store_.Restore("tool.exe.exe.zeq").Restored());
  EXPECT_EQ(Read(Q("tool.exe (2).exe")), "second tool");
  EXPECT_EQ(Read(Q("tool.exe.exe")), "first tool");
}

TEST_F(QuarantineStoreTest, ARunningProgramIsEndedFirstAndOthersAreLeftAlone) {
  AddFile("C:\\d\\evil.exe", "MZ evil");
  auto& processes = fake_.fakeProcesses();
  const uint32_t evil = processes.Start("C:\\d\\evil.exe");
  const uint32_t other = processes.Start("C:\\Windows\\notepad.exe");
  // Has the file name evil.exe but another folder, and is made the current process below. The
  // quarantine must end neither a namesake nor the program it runs in.
  const uint32_t self = processes.Start("C:\\Kestrix\\evil.exe");
  processes.SetCurrentProcessId(self);
  const QuarantineOutcome outcome = store_.QuarantineFile("C:\\d\\evil.exe");
  EXPECT_TRUE(outcome.Quarantined());
  // The ended program is given exit code 0.
  EXPECT_EQ(processes.ExitCodeOf(evil), 0u);
  EXPECT_TRUE(processes.IsRunning(other));
  EXPECT_TRUE(processes.IsRunning(self));
  EXPECT_FALSE(fake_.files().Exists("C:\\d\\evil.exe"));
}

TEST_F(QuarantineStoreTest, AProgramThatCannotBeEndedKeepsItsFileAndOnlyTheCopyIsReported) {
  AddFile("C:\\d\\guarded.exe", "MZ guarded");
  platform::fake::FakeProcesses::Options options;
  // Makes the attempt to end the process fail, so the file stays in use while the store works on
  // it.
  options.accessDenied = true;
  fake_.fakeProcesses().Start("C:\\d\\guarded.exe", options);
  // A running program's image can be read, but not removed.
  const QuarantineOutcome outcome = store_.QuarantineFile("C:\\d\\guarded.exe");
  // Differs from Failed: the container was written and stays as an item, but the original could
  // not be removed. The reason text must then say why.
  EXPECT_EQ(outcome.status, QuarantineStatus::CopiedOriginalKept);
  EXPECT_EQ(outcome.itemName, "guarded.exe.exe.zeq");
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_TRUE(fake_.files().Exists("C:\\d\\guarded.exe"));
  EXPECT_EQ(FolderNames(), std::vector<std::string>{"guarded.exe.exe.zeq"});
}

TEST_F(QuarantineStoreTest, MissingEmptyAndProtectedFiles) {
  AddFile("C:\\d\\empty.exe", "");
  // A file without content is not taken; the call fails and the file stays in place.
  EXPECT_EQ(store_.QuarantineFile("C:\\d\\empty.exe").status, QuarantineStatus::Failed);
  EXPECT_TRUE(fake_.files().Exists("C:\\d\\empty.exe"));
  EXPECT_EQ(store_.QuarantineFile("C:\\d\\missing.exe").status, QuarantineStatus::Failed);
  // A read-only, hidden and system file is taken all the same.
  AddFile("C:\\d\\marked.exe", "MZ");
  ASSERT_TRUE(fake_.files()
                  .SetAttributes("C:\\d\\marked.exe",
                                 platform::attr::ReadOnly | platform::attr::Hidden | platform::attr::System)
                  .ok());
  EXPECT_TRUE(store_.QuarantineFile("C:\\d\\marked.exe").Quarantined());
  EXPECT_FALSE(fake_.files().Exists("C:\\d\\marked.exe"));
  // Only the marked file is listed, so the two failed attempts above left no item behind.
  EXPECT_EQ(store_.ListItems(), (std::vector<std::string>{"marked.exe.exe.zeq"}));
}

// What may happen to a matched file between the match and the quarantine. An
// identical copy outside the tree must never be touched, whatever takes the path.
struct ChangeCase {
  // Becomes part of the generated test name, where GoogleTest accepts only letters, digits and
  // underscores, and must be unique in the list.
  const char* name;
  std::function<void(platform::fake::FakeFiles&)> change;
  // Whether the match passes on the folder handle that was opened before the change, or only the
  // path.
  bool walkHoldsTheFolder;
  QuarantineStatus status;
  std::string_view reason;
  const char* leftInTree;  ///< where the tree's file is afterwards, or where it was before its removal
};

class QuarantineChangedFileTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(QuarantineChangedFileTest, OnlyTheMatchedFileIsTakenAndNothingOutsideTheTree) {
  const ChangeCase& change = GetParam();
  platform::fake::FakePlatform fake;
  auto& files = fake.fakeFiles();
  const std::string threat(23000, 'A');
  ASSERT_TRUE(files.AddFile("C:\\S\\sub\\evil.exe", threat).ok());
  // Same name and same bytes as the matched file, so a content check cannot tell the two apart;
  // only how the file is reached can.
  ASSERT_TRUE(files.AddFile("C:\\Elsewhere\\evil.exe", threat).ok());
  // Opened before the change, so the handle stays with the real folder even after its name goes to
  // something else. The match holds only a raw pointer to it, so this owner must live until the
  // quarantine is done.
  auto walkFolder = fake.files().OpenFolder("C:\\S\\sub");
  ASSERT_TRUE(walkFolder.ok());

  change.change(files);
  QuarantineStore store(fake);
  // The fingerprint comes from the content at the time of the match, not from what the change left
  // on disk.
  const MatchedFile matched{"C:\\S\\sub\\evil.exe", signatures::FingerprintOfHead(Bytes(threat)), "C:\\S",
                            change.walkHoldsTheFolder ? walkFolder->get() : nullptr};
  const QuarantineOutcome outcome = store.QuarantineMatch(matched);

  EXPECT_EQ(outcome.status, change.status);
  EXPECT_EQ(outcome.reason, change.reason);
  auto outside = fake.files().ReadAll("C:\\Elsewhere\\evil.exe");
  ASSERT_TRUE(outside.ok());
  EXPECT_EQ(std::string(outside->begin(), outside->end()), threat);
  // The file must be gone from this place exactly when it was quarantined; for every other status
  // it must still be there.
  EXPECT_EQ(fake.files().Exists(change.leftInTree), outcome.status != QuarantineStatus::Quarantined);
  // A copy whose original was kept counts as written too: it has an item name and appears in the
  // list.
  const bool written =
      outcome.status == QuarantineStatus::Quarantined || outcome.status == QuarantineStatus::CopiedOriginalKept;
  EXPECT_EQ(store.ListItems().size(), written ? 1u : 0u);
  EXPECT_EQ(outcome.itemName, written ? "evil.exe.exe.zeq" : "");
}

// Used by two cases that differ only in the held handle. By path, C:\S\sub now leads through the
// link to the copy elsewhere, so the match is refused. Through the handle, the file is reached in
// the renamed folder and C:\S\old\evil.exe is taken.
void SwapSubForALink(platform::fake::FakeFiles& files) {
  ASSERT_TRUE(files.Rename("C:\\S\\sub", "C:\\S\\old").ok());
  ASSERT_TRUE(files.AddLink("C:\\S\\sub", "C:\\Elsewhere").ok());
}

// Each case gives the change, whether the handle is passed, the status, the exact reason text and
// the place to look for the tree's file afterwards. The reason is empty where the quarantine
// succeeds.
INSTANTIATE_TEST_SUITE_P(
    Changes, QuarantineChangedFileTest,
    ::testing::Values(
        ChangeCase{"Unchanged", [](auto&) {}, false, QuarantineStatus::Quarantined, "", "C:\\S\\sub\\evil.exe"},
        ChangeCase{"FolderSwappedForALink", SwapSubForALink, false, QuarantineStatus::NotTheMatchedFile,
                   kFolderReplacedText, "C:\\S\\old\\evil.exe"},
        ChangeCase{"FolderSwappedWhileTheWalkHoldsIt", SwapSubForALink, true, QuarantineStatus::Quarantined, "",
                   "C:\\S\\old\\evil.exe"},
        ChangeCase{"FileSwappedForALink",
                   [](platform::fake::FakeFiles& files) {
                     // The matched file moves aside and a link to the identical copy takes its
                     // name. The content would still fit the fingerprint, so the refusal must rest
                     // on the path no longer being a plain file.
                     ASSERT_TRUE(files.Rename("C:\\S\\sub\\evil.exe", "C:\\S\\sub\\moved.exe").ok());
                     ASSERT_TRUE(files.AddLink("C:\\S\\sub\\evil.exe", "C:\\Elsewhere\\evil.exe").ok());
                   },
                   false, QuarantineStatus::NotTheMatchedFile, kNotAFileText, "C:\\S\\sub\\moved.exe"},
        ChangeCase{"ContentChanged",
                   [](platform::fake::FakeFiles& files) {
                     // The same length with other bytes, so the size cannot give the change away
                     // and the content has to be compared.
                     ASSERT_TRUE(files.AddFile("C:\\S\\sub\\evil.exe", std::string(23000, 'B')).ok());
                   },
                   false, QuarantineStatus::NotTheMatchedFile, kContentChangedText, "C:\\S\\sub\\evil.exe"},
        ChangeCase{"HeldOpenByAProgramThatSharesNoDelete",
                   [](platform::fake::FakeFiles& files) { ASSERT_TRUE(files.HoldOpen("C:\\S\\sub\\evil.exe").ok()); },
                   false, QuarantineStatus::CopiedOriginalKept, "Permission denied", "C:\\S\\sub\\evil.exe"}),
    [](const ::testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.name); });

// A file matched by its digest is taken only while it still has it: a change the
// fingerprint cannot see (a byte it does not sample) keeps the file where it is.
TEST(QuarantineByDigestTest, AFileMatchedByHashIsTakenOnlyWhileItHasThatDigest) {
  const std::string threat(30000, 'A');
  std::string changed = threat;
  changed[100] = 'B';
  // The precondition of the test: byte 100 lies outside what the fingerprint samples. If the
  // sampling ever covers it, this stops the test, since the digest would no longer be the only
  // thing telling the two apart.
  ASSERT_EQ(signatures::FingerprintOfHead(Bytes(changed)), signatures::FingerprintOfHead(Bytes(threat)));
  struct Case {
    std::string content;  ///< what is at the path when the quarantine comes
    QuarantineStatus status;
  };
  const Case cases[] = {{threat, QuarantineStatus::Quarantined}, {changed, QuarantineStatus::NotTheMatchedFile}};
  for (const Case& c : cases) {
    // A fresh machine for each case, so the item of the first cannot affect the second.
    platform::fake::FakePlatform fake;
    ASSERT_TRUE(fake.fakeFiles().AddFile("C:\\S\\listed.dat", c.content).ok());
    QuarantineStore store(fake);
    // The fingerprint is left at its default; the digest set on the next line is what identifies
    // the file.
    MatchedFile matched{"C:\\S\\listed.dat", {}, "C:\\S", nullptr};
    // The digest is that of the matched content in both cases, even where the file on disk already
    // differs.
    matched.digest = *platform::DigestOf(platform::DigestKind::Sha256, Bytes(threat));
    const QuarantineOutcome outcome = store.QuarantineMatch(matched);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(fake.files().Exists("C:\\S\\listed.dat"), c.status != QuarantineStatus::Quarantined);
    if (c.status == QuarantineStatus::NotTheMatchedFile) {
      EXPECT_EQ(outcome.reason, kContentChangedText);
    }
  }
}

// Every call passed on to the fake's files; a test changes the calls it needs. Its
// folder handles are the ones that go through these calls by path.
class ForwardingFiles : public platform::Files {
 public:
  explicit ForwardingFiles(platform::Files& inner) : inner_(inner) {}
  char Separator() const override { return inner_.Separator(); }
  base::Expected<size_t> ReadAt(std::string_view p, uint64_t o, std::span<uint8_t> b) override {
    return inner_.ReadAt(p, o, b);
  }
  base::Expected<std::vector<uint8_t>> ReadAll(std::string_view p) override { return inner_.ReadAll(p); }
  base::Expected<void> WriteAllAtomic(std::string_view p, std::span<const uint8_t> c) override {
    return inner_.WriteAllAtomic(p, c);
  }
  base::Expected<void> Append(std::string_view p, std::span<const uint8_t> c) override { return inner_.Append(p, c); }
  bool Exists(std::string_view p) override { return inner_.Exists(p); }
  bool IsDirectory(std::string_view p) override { return inner_.IsDirectory(p); }
  std::optional<uint32_t> GetAttributes(std::string_view p) override { return inner_.GetAttributes(p); }
  base::Expected<void> SetAttributes(std::string_view p, uint32_t a) override { return inner_.SetAttributes(p, a); }
  std::optional<uint64_t> FileSize(std::string_view p) override { return inner_.FileSize(p); }
  base::Expected<void> Delete(std::string_view p) override { return inner_.Delete(p); }
  base::Expected<void> ForceDelete(std::string_view p) override { return inner_.ForceDelete(p); }
  base::Expected<void> Rename(std::string_view f, std::string_view t) override { return inner_.Rename(f, t); }
  base::Expected<std::vector<platform::DirectoryEntry>> ListFolder(std::string_view p) override {
    return inner_.ListFolder(p);
  }
  base::Expected<void> CreateFolder(std::string_view p) override { return inner_.CreateFolder(p); }

 private:
  platform::Files& inner_;
};

// Files whose containers come back damaged: written staging files lose a byte.
class CorruptingFiles final : public ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  base::Expected<void> WriteAllAtomic(std::string_view p, std::span<const uint8_t> c) override {
    std::vector<uint8_t> damaged(c.begin(), c.end());
    // Only names in the temporary file form are damaged, so other writes pass unchanged. With no
    // separator in the path, npos + 1 is 0 and the whole path is the name. XOR with a nonzero
    // value always changes the byte, and the empty check is needed because back() on an empty
    // vector is undefined.
    if (platform::TemporaryFileOwner(p.substr(p.find_last_of("\\/") + 1)) && !damaged.empty()) damaged.back() ^= 0x5A;
    return ForwardingFiles::WriteAllAtomic(p, damaged);
  }
};

// Files where one name reports a size of 2 GiB and more, which no test needs to write.
class HugeFiles final : public ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  std::optional<uint64_t> FileSize(std::string_view p) override {
    // 1 << 31 is 2,147,483,648 bytes, exactly 2 GiB and one more than a signed 32-bit integer can
    // hold. Other names report their real size.
    if (p.ends_with("huge.exe")) return uint64_t{1} << 31;
    return ForwardingFiles::FileSize(p);
  }
};

// Puts the wrapped files in front of a fake machine, while system and processes come straight from
// the fake.
template <class WrappedFiles>
class WrappedPlatform final : public platform::Platform {
 public:
  platform::Files& files() override { return files_; }
  platform::System& system() override { return fake_.system(); }
  platform::Processes& processes() override { return fake_.processes(); }
  // Must be declared before files_, which binds to this fake's files when it is built. Tests also
  // use it directly to add files without passing through the wrapper.
  platform::fake::FakePlatform fake_;
  WrappedFiles files_{fake_.files()};
};
using CorruptingPlatform = WrappedPlatform<CorruptingFiles>;

TEST(QuarantineSizeTest, AFileTooLargeForAContainerIsKeptWithThatReason) {
  WrappedPlatform<HugeFiles> platform;
  ASSERT_TRUE(platform.fake_.fakeFiles().AddFile("C:\\d\\huge.exe", "MZ the size says 2 GiB").ok());
  QuarantineStore store(platform);
  const QuarantineOutcome outcome = store.QuarantineFile("C:\\d\\huge.exe");
  EXPECT_EQ(outcome.status, QuarantineStatus::Failed);
  // The content really written is a few bytes long, so only the reported size can bring about this
  // reason.
  EXPECT_EQ(outcome.reason, kTooLargeText);
  EXPECT_TRUE(platform.files().Exists("C:\\d\\huge.exe"));
  // The refusal comes before anything is prepared: not even the quarantine folder is made.
  EXPECT_FALSE(platform.files().Exists(kQ));
}

TEST(QuarantineVerifyTest, AContainerThatDoesNotDecodeToTheFileKeepsTheFile) {
  CorruptingPlatform platform;
  ASSERT_TRUE(platform.fake_.fakeFiles().AddFile("C:\\d\\tool.exe", "MZ some content to keep").ok());
  QuarantineStore store(platform);
  const QuarantineOutcome outcome = store.QuarantineFile("C:\\d\\tool.exe");
  // The store reads its container back and compares before it touches the original, so one changed
  // byte ends the quarantine with the file still in place.
  EXPECT_EQ(outcome.status, QuarantineStatus::Failed);
  EXPECT_TRUE(outcome.itemName.empty());
  auto kept = platform.files().ReadAll("C:\\d\\tool.exe");
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(std::string(kept->begin(), kept->end()), "MZ some content to keep");
  auto left = platform.files().ListFolder(kQ);
  ASSERT_TRUE(left.ok());
  // Here the folder was made, but the damaged staging file is removed again. This listing includes
  // subfolders, so no folder of records exists either.
  EXPECT_TRUE(left->empty());
}

TEST_F(QuarantineStoreTest, RestoreRefusesNamesWithoutZeqAndKeepsThem) {
  // The first name has the suffix in capitals, which restore does not accept although the list
  // shows such files; the second has nothing in front of the suffix.
  for (const char* name : {"x.ZEQ", ".zeq"}) {
    AddFile(Q(name), "HE0\rabc");
    const RestoreOutcome outcome = store_.Restore(name);
    EXPECT_EQ(outcome.status, RestoreStatus::NotAnItem) << name;
    EXPECT_TRUE(fake_.files().Exists(Q(name))) << name;
  }
  // A name with a folder part is refused even though it ends in .zeq, because it would lead out of
  // the quarantine folder.
  EXPECT_EQ(store_.Restore("..\\Signature.zeq").status, RestoreStatus::NotAnItem);
  EXPECT_FALSE(fake_.files().Exists(LogFilePath(fake_)));
}

TEST_F(QuarantineStoreTest, RestoreFailuresWriteLogAndDeleteNothing) {
  AddFile(Q("bad.exe.exe.zeq"), "HE9\rxxxx");
  AddFile(Q("empty.exe.exe.zeq"), "");
  const RestoreOutcome bad = store_.Restore("bad.exe.exe.zeq");
  EXPECT_EQ(bad.status, RestoreStatus::Failed);
  EXPECT_EQ(bad.failureText, kIdentificationText);
  // rfind with position 0 can only match at the start, so this tests that the text begins with
  // these words.
  EXPECT_EQ(bad.failureText.rfind("The data either", 0), 0u);
  // A container of zero bytes is reported like a missing one, not as a failed decode.
  EXPECT_EQ(store_.Restore("empty.exe.exe.zeq").status, RestoreStatus::ContainerMissing);
  EXPECT_EQ(store_.Restore("missing.exe.exe.zeq").status, RestoreStatus::ContainerMissing);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"bad.exe.exe.zeq", "empty.exe.exe.zeq"}));
  EXPECT_FALSE(fake_.files().Exists(LogFilePath(fake_)));
}

TEST_F(QuarantineStoreTest, RestoreNeverOverwritesAndSaysWhichNameItTook) {
  AddFile("C:\\d\\tool.exe", "quarantined content");
  ASSERT_TRUE(store_.QuarantineFile("C:\\d\\tool.exe").Quarantined());
  // Added after the quarantine, so the name the restore would take first is already in use.
  AddFile(Q("tool.exe.exe"), "a file the user keeps");
  const RestoreOutcome outcome = store_.Restore("tool.exe.exe.zeq");
  ASSERT_TRUE(outcome.Restored());
  // The number goes after the title and before the extension: "tool.exe" + " (2)" + ".exe".
  EXPECT_EQ(outcome.restoredName, "tool.exe (2).exe");
  EXPECT_TRUE(outcome.renamed);
  EXPECT_FALSE(outcome.itemKept);
  EXPECT_EQ(Read(Q("tool.exe.exe")), "a file the user keeps");
  EXPECT_EQ(Read(Q("tool.exe (2).exe")), "quarantined content");
  EXPECT_TRUE(store_.ListItems().empty());
}

TEST_F(QuarantineStoreTest, RestoreAndDeleteWriteTheirLogLines) {
  // The clock is set before any operation, so the log lines can be compared character by
  // character.
  fake_.fakeSystem().SetNow({2026, 12, 14, 15, 4, 5});
  AddFile("C:\\d\\tool.exe", "content");
  AddFile("C:\\d\\病毒.dll", "content 2");
  ASSERT_TRUE(store_.QuarantineFile("C:\\d\\tool.exe").Quarantined());
  ASSERT_TRUE(store_.QuarantineFile("C:\\d\\病毒.dll").Quarantined());
  ASSERT_TRUE(store_.Restore("tool.exe.exe.zeq").Restored());
  EXPECT_EQ(store_.DeleteItem("病毒.dll.dll.zeq").status, DeleteStatus::Deleted);
  // Only the restore and the delete appear; the two quarantines add no line. The restore entry is
  // followed by two blanks and the delete entry by three, and both are part of the format.
  EXPECT_EQ(LogText(),
            "2026/12/14      15:04:05      从隔离目录中还原  tool.exe.exe.zeq\r\n"
            "2026/12/14      15:04:05      从隔离目录中清除   病毒.dll.dll.zeq\r\n");
  EXPECT_TRUE(store_.ListItems().empty());
  // The log is code page 936: two bytes per Chinese character.
  auto raw = fake_.files().ReadAll(LogFilePath(fake_));
  ASSERT_TRUE(raw.ok());
  // Each line: 30 bytes of date, time and blanks, 16 for the entry's 8 characters, its
  // blanks, the name (病毒 takes 4 bytes) and CR LF.
  EXPECT_EQ(raw->size(), (30u + 16 + 2 + 16 + 2) + (30u + 16 + 3 + 16 + 2));
}

TEST_F(QuarantineStoreTest, OnlyADeleteThatHappenedIsLogged) {
  AddFile(Q("held.exe.exe.zeq"), "HE0\rabc");
  // The lock makes the delete fail, so the item is reported as kept and no log line may claim
  // otherwise.
  ASSERT_TRUE(fake_.fakeFiles().Lock(Q("held.exe.exe.zeq")).ok());
  EXPECT_EQ(store_.DeleteItem("held.exe.exe.zeq").status, DeleteStatus::Kept);
  EXPECT_EQ(LogText(), "");
  // Contains .ZEQ but does not end in it, and has a folder part as well; such a name is not an
  // item.
  EXPECT_EQ(store_.DeleteItem("..\\Signature.ZEQGuard").status, DeleteStatus::NotAnItem);
  ASSERT_TRUE(fake_.fakeFiles().Unlock(Q("held.exe.exe.zeq")).ok());
  EXPECT_EQ(store_.DeleteItem("held.exe.exe.zeq").status, DeleteStatus::Deleted);
  EXPECT_NE(LogText().find("从隔离目录中清除   held.exe.exe.zeq"), std::string::npos);
}

TEST_F(QuarantineStoreTest, ALogThatCannotBeWrittenIsReportedButTheOperationCounts) {
  AddFile("C:\\d\\tool.exe", "content");
  ASSERT_TRUE(store_.QuarantineFile("C:\\d\\tool.exe").Quarantined());
  AddFile(Q("b.exe.exe.zeq"), "HE0\rb");
  AddFile(LogFilePath(fake_), "");
  // The log must exist before it can be marked read-only; from here on, appending to it fails.
  ASSERT_TRUE(fake_.files().SetAttributes(LogFilePath(fake_), platform::attr::ReadOnly).ok());

  const RestoreOutcome restored = store_.Restore("tool.exe.exe.zeq");
  // The status and the log failure are separate: the restore counts as done although its line was
  // lost, and the caller learns of that through logFailure.
  EXPECT_TRUE(restored.Restored());
  ASSERT_TRUE(restored.logFailure.has_value());
  EXPECT_EQ(restored.logFailure->number, base::errc::PermissionDenied);
  const DeleteOutcome deleted = store_.DeleteItem("b.exe.exe.zeq");
  EXPECT_EQ(deleted.status, DeleteStatus::Deleted);
  ASSERT_TRUE(deleted.logFailure.has_value());
  EXPECT_EQ(store_.ListItems(), std::vector<std::string>{});
}

TEST_F(QuarantineStoreTest, AFolderThatCannotBeListedIsAFailureAndAMissingOneIsEmpty) {
  // With no quarantine folder yet, the result is a success with an empty list, and delete all
  // reports no failure.
  auto none = store_.ReadItems();
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(store_.DeleteAll().listFailure.has_value());
  // A file where the folder should be.
  AddFile(kQ, "not a folder");
  auto items = store_.ReadItems();
  ASSERT_FALSE(items.ok());
  // A file standing where the folder belongs is an error, unlike a folder that is simply absent.
  EXPECT_EQ(items.error().number, base::errc::PathNotFound);
  const DeleteAllOutcome outcome = store_.DeleteAll();
  ASSERT_TRUE(outcome.listFailure.has_value());
  // No survivors are counted when the listing fails, so a caller must look at listFailure before
  // taking zero to mean that everything is gone.
  EXPECT_EQ(outcome.survivors, 0u);
  EXPECT_TRUE(fake_.files().Exists(kQ));
}

TEST_F(QuarantineStoreTest, DeleteAllDeletesWhatItCanAndCountsTheRest) {
  AddFile(Q("a.exe.exe.zeq"), "HE0\ra");
  AddFile(Q("b.exe.exe.zeq"), "HE0\rb");
  AddFile(Q("c.exe.exe.zeq"), "HE0\rc");
  AddFile(Q("keep.txt"), "not an item");
  ASSERT_TRUE(fake_.files().SetAttributes(Q("b.exe.exe.zeq"), platform::attr::ReadOnly).ok());
  ASSERT_TRUE(fake_.fakeFiles().Lock(Q("c.exe.exe.zeq")).ok());
  // The read-only item is deleted all the same; only the locked one survives. keep.txt is not an
  // item, so it is neither deleted nor counted.
  EXPECT_EQ(store_.DeleteAll().survivors, 1u);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"c.exe.exe.zeq", "keep.txt"}));
  ASSERT_TRUE(fake_.fakeFiles().Unlock(Q("c.exe.exe.zeq")).ok());
  EXPECT_EQ(store_.DeleteAll().survivors, 0u);
  // Delete all writes no log line, unlike the deletion of a single item.
  EXPECT_FALSE(fake_.files().Exists(LogFilePath(fake_)));
}

TEST_F(QuarantineStoreTest, TheListShowsZeqFilesSortedIgnoringCase) {
  EXPECT_TRUE(store_.ListItems().empty());  // no folder yet
  AddFile(Q("b.exe.exe.zeq"), "x");
  // The list accepts the suffix in either case and shows the name as it is spelled on disk.
  AddFile(Q("A.dll.dll.ZEQ"), "x");
  AddFile(Q(".dot.exe.exe.zeq"), "x");
  AddFile(Q("notes.txt"), "x");
  // The suffix needs its dot, so a file named just "zeq" is not listed, nor is the folder below,
  // whatever its name ends in.
  AddFile(Q("zeq"), "x");
  ASSERT_TRUE(fake_.fakeFiles().AddFolder(Q("folder.zeq")).ok());
  EXPECT_EQ(store_.ListItems(), (std::vector<std::string>{".dot.exe.exe.zeq", "A.dll.dll.ZEQ", "b.exe.exe.zeq"}));
  EXPECT_TRUE(store_.IsListedItem("b.exe.exe.zeq"));
  EXPECT_FALSE(store_.IsListedItem("notes.txt"));
  // The path leads back to a listed item, but the check is on the bare name, so it does not count.
  EXPECT_FALSE(store_.IsListedItem("..\\Quarantine\\b.exe.exe.zeq"));
}

TEST(PathPieceTest, FolderLastAndLastUpToZeq) {
  EXPECT_EQ(PathPiece("C:\\a\\b.txt", PathPart::Folder), "C:\\a\\");
  EXPECT_EQ(PathPiece("C:\\a\\b.txt", PathPart::Last), "b.txt");
  // The doubled suffix goes completely, not just its last part.
  EXPECT_EQ(PathPiece("C:\\q\\x.exe.zeq.zeq", PathPart::LastUpToZeq), "x.exe");
  // The cut looks for lower-case .zeq only, so a name with .ZEQ comes back whole.
  EXPECT_EQ(PathPiece("C:\\q\\x.exe.ZEQ", PathPart::LastUpToZeq), "x.exe.ZEQ");
  // Without a separator there is no folder part, and the result is empty.
  EXPECT_EQ(PathPiece("name.zeq", PathPart::Folder), "");
  EXPECT_EQ(PathPiece("/srv/q/tool.exe.exe.zeq", PathPart::LastUpToZeq, '/'), "tool.exe.exe");
  EXPECT_EQ(PathPiece("/srv/q/tool.exe.exe.zeq", PathPart::Folder, '/'), "/srv/q/");
}

TEST(NamingTest, ItemAndRestoredNamesPutTheNumberAfterTheTitle) {
  // Number 1 stands for the plain name; a number is written from 2 on.
  EXPECT_EQ(ItemName("tool.exe", "exe", 1), "tool.exe.exe.zeq");
  EXPECT_EQ(ItemName("tool.exe", "exe", 2), "tool.exe (2).exe.zeq");
  EXPECT_EQ(RestoredName("tool.exe.exe", 1), "tool.exe.exe");
  EXPECT_EQ(RestoredName("tool.exe.exe", 2), "tool.exe (2).exe");
  // The tail added to an item name is a dot and three characters, here "..js", so the number goes
  // in front of both dots and the title a.js stays whole.
  EXPECT_EQ(RestoredName("a.js..js", 3), "a.js (3)..js");
  EXPECT_EQ(RestoredName("病毒.exe.exe", 2), "病毒.exe (2).exe");
  // Without an extension the number goes at the end.
  EXPECT_EQ(RestoredName("README", 2), "README (2)");
  EXPECT_EQ(RestoredName("x.tar.gz", 2), "x.tar (2).gz");
  // Counts characters, not bytes: each of these takes three bytes in UTF-8, so cutting three bytes
  // would leave only the last one.
  EXPECT_EQ(LastCharacters("a.病毒样本", 3), "毒样本");
  EXPECT_EQ(LastCharacters("ab", 3), "ab");
}

TEST(WriteLogTest, CreatesTheFolderAndLosesAnEntryQuietlyWhenTheLogIsReadOnly) {
  platform::fake::FakePlatform fake;
  ASSERT_TRUE(WriteLog(fake, "first").ok());
  ASSERT_TRUE(fake.files().IsDirectory("C:\\Kestrix\\Log"));
  ASSERT_TRUE(fake.files().SetAttributes(LogFilePath(fake), platform::attr::ReadOnly).ok());
  EXPECT_FALSE(WriteLog(fake, "second").ok());
  auto bytes = fake.files().ReadAll(LogFilePath(fake));
  ASSERT_TRUE(bytes.ok());
  // Month and hour carry no leading zero, while minutes and seconds have two digits. The entry
  // that failed left the first line intact.
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "2024/1/15      9:30:00      first\r\n");
}

// A run that was ended while it wrote leaves its temporary files behind; the next one
// that writes to the quarantine folder removes those of programs that are gone and
// leaves those of programs still running. None is ever an item.
TEST_F(QuarantineStoreTest, TemporaryFilesOfEndedWritersAreRemovedByTheNextWrite) {
  // A program that is still running, so the temporary file with its id must be spared.
  const uint32_t running = fake_.fakeProcesses().Start("C:\\Program Files\\Kestrix\\kestrix-cli.exe");
  // The id of the writing program itself, whose own temporary files must be spared as well.
  fake_.fakeProcesses().SetCurrentProcessId(4242);
  const std::string ours = ".kx-4242-staging-7.tmp";
  const std::string othersRunning = ".kx-" + std::to_string(running) + "-staging-1.tmp";
  const std::vector<std::string> gone = {".kx-31337-staging-1.tmp", ".kx-31337-5f3a-2.tmp"};
  // Near misses that must stay: no id, a letter in the id, no leading dot, and a name that goes on
  // after .tmp. The last one ends in .zeq and is therefore listed as an item.
  const std::vector<std::string> notOurs = {".kx-.tmp", ".kx-12x-1.tmp", "kx-31337-1.tmp", ".kx-31337-1.tmp.zeq"};
  for (const std::string& name : gone) AddFile(Q(name), "half a container");
  for (const std::string& name : notOurs) AddFile(Q(name), "a user's file");
  AddFile(Q(ours), "being written");
  AddFile(Q(othersRunning), "being written elsewhere");
  EXPECT_EQ(store_.ListItems(), (std::vector<std::string>{".kx-31337-1.tmp.zeq"}));

  AddFile("C:\\d\\tool.exe", "MZ payload");
  ASSERT_EQ(store_.QuarantineFile("C:\\d\\tool.exe").status, QuarantineStatus::Quarantined);
  for (const std::string& name : gone) EXPECT_FALSE(fake_.files().Exists(Q(name))) << name;
  for (const std::string& name : notOurs) EXPECT_TRUE(fake_.files().Exists(Q(name))) << name;
  EXPECT_TRUE(fake_.files().Exists(Q(ours)));
  EXPECT_TRUE(fake_.files().Exists(Q(othersRunning)));

  // Without a process list nothing can be told apart, so nothing is removed.
  AddFile(Q(gone.front()), "half a container");
  fake_.fakeProcesses().SetSnapshotFails(true);
  AddFile("C:\\d\\other.exe", "MZ other");
  // The quarantine itself still succeeds without a process list; only the tidying is skipped.
  ASSERT_EQ(store_.QuarantineFile("C:\\d\\other.exe").status, QuarantineStatus::Quarantined);
  EXPECT_TRUE(fake_.files().Exists(Q(gone.front())));
}

TEST(TemporaryFileOwnerTest, ReadsTheWritersIdFromTheNameAlone) {
  struct Case {
    const char* name;
    std::optional<uint32_t> owner;
  };
  // 4294967295 is the largest 32-bit id; one more must be refused, not wrapped to 0. Also refused
  // are a missing id, nothing between the id and .tmp, a suffix in capitals and a missing leading
  // dot.
  const Case cases[] = {
      {".kx-4242-staging-7.tmp", 4242u},     {".kx-1-0123456789abcdef-3.tmp", 1u},
      {".kx-4294967295-x.tmp", 4294967295u}, {".kx-4294967296-x.tmp", std::nullopt},
      {".kx--1.tmp", std::nullopt},          {".kx-12.tmp", std::nullopt},
      {".kx-12-x.TMP", std::nullopt},        {"kx-12-x.tmp", std::nullopt},
      {"tool.exe.exe.zeq", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::TemporaryFileOwner(c.name), c.owner) << c.name;
  // Every name the program makes is read back so, and none repeats.
  const std::string first = platform::TemporaryFileName(4242);
  EXPECT_EQ(platform::TemporaryFileOwner(first), 4242u) << first;
  EXPECT_EQ(platform::TemporaryFileOwner(platform::TemporaryFileName(UINT32_MAX)), UINT32_MAX);
  // The same id gives a new name on each call, so two writes by one program do not use the same
  // temporary file.
  EXPECT_NE(platform::TemporaryFileName(4242), first);
}

}  // namespace
}  // namespace quarantine
