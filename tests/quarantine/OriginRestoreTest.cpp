// Origin records beside the quarantine items and the restore to the original place,
// on the fake machine (Windows paths, Chinese names, links where folders were).
#include "quarantine/engine/OriginRestore.h"

#include <functional>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "platform/fake/FakePlatform.h"
#include "quarantine/engine/ActivityLog.h"
#include "quarantine/engine/OriginRecords.h"
#include "quarantine/engine/QuarantineStore.h"

namespace quarantine {
namespace {

// Puts files through quarantine on a fake machine and checks the origin record kept beside the
// item, then checks that a restore to the original place follows that record only under the right
// conditions. The fixture's helper adds a payload file, quarantines it and returns the item name,
// from which the record path and the item path are built. The restore cases change the machine
// between those two steps, so the order is quarantine, change, restore, compare. Store, records
// and log work on the same fake platform, so the checks read back what the engine wrote there.
constexpr std::string_view kPayload = "MZ payload payload payload of a file that matched";

class OriginRestoreTest : public ::testing::Test {
 protected:
  // The marker for a failed read differs from an empty string, so a missing file cannot pass for
  // an empty one in a comparison.
  std::string Read(const std::string& path) {
    auto bytes = fake_.files().ReadAll(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<unreadable>");
  }
  // The log is stored in code page 936 and is converted so that it compares with UTF-8 literals. A
  // log that cannot be read gives an empty string.
  std::string LogText() {
    auto bytes = fake_.files().ReadAll(LogFilePath(fake_));
    return bytes ? base::text::Cp936ToUtf8Lossy(std::string(bytes->begin(), bytes->end())) : std::string();
  }
  /// Quarantines a file at `path` and gives its item.
  std::string Quarantine(const std::string& path) {
    EXPECT_TRUE(fake_.fakeFiles().AddFile(path, kPayload).ok()) << path;
    const QuarantineOutcome outcome = store_.QuarantineFile(path);
    EXPECT_TRUE(outcome.Quarantined()) << outcome.reason;
    // A failure to write the record is reported in its own field, so it is checked apart from the
    // status.
    EXPECT_FALSE(outcome.originFailure.has_value());
    return outcome.itemName;
  }

 public:
  // The cases' set-ups reach the machine too.
  platform::fake::FakePlatform fake_;
  // Declared after fake_ because members are built in declaration order and the store needs the
  // platform at construction.
  QuarantineStore store_{fake_};
};

TEST_F(OriginRestoreTest, QuarantineRecordsTheOriginBesideTheItemInUtf8) {
  const std::string item = Quarantine("C:\\下载\\工具.exe");
  auto record = ReadOriginRecord(fake_, item);
  // The result has two layers: the read can fail, and a read that worked can still hold no record.
  ASSERT_TRUE(record.ok());
  ASSERT_TRUE(record->has_value());
  EXPECT_EQ((*record)->originalPath, "C:\\下载\\工具.exe");
  // Nineteen characters is the length of a date and time such as 2024-01-01 00:00:00: 10 for the
  // date, a blank, 8 for the time.
  EXPECT_EQ((*record)->quarantinedAt.size(), 19u) << (*record)->quarantinedAt;
  EXPECT_EQ(OriginRecordPath(fake_, item), "C:\\Kestrix\\Quarantine\\Origins\\" + item + ".origin");
  EXPECT_EQ(Read(OriginRecordPath(fake_, item)), "path=C:\\下载\\工具.exe\ndate=" + (*record)->quarantinedAt + "\n");
  // The folder of records is no item.
  EXPECT_EQ(store_.ListItems(), (std::vector<std::string>{item}));
}

TEST_F(OriginRestoreTest, RecordValuesKeepLineBreaksAndPercentSigns) {
  // A raw line break would end the path line early, and the literal text %0A must not come back as
  // a break, so the value holds both, and a CR as well.
  const OriginRecord record{"/tmp/odd\nname%0A\r.txt", ""};
  const auto parsed = ParseOriginRecord(OriginRecordText(record));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->originalPath, record.originalPath);
  EXPECT_EQ(parsed->quarantinedAt, "");
  // The path is required: a text with only a date gives no record.
  EXPECT_FALSE(ParseOriginRecord("date=2024-01-01 00:00:00\n").has_value());
  // Lines ending in CR LF are read too, and the CR does not become part of the path.
  EXPECT_EQ(ParseOriginRecord("path=C:\\a.exe\r\ndate=x\r\n")->originalPath, "C:\\a.exe");
}

TEST_F(OriginRestoreTest, RestoreToOriginCases) {
  struct Case {
    std::string name;
    std::string original;
    // Runs after the quarantine and before the restore; null where nothing needs changing.
    std::function<void(OriginRestoreTest&, const std::string& item)> arrange;
    OriginRestoreStatus status;
    std::string restoredPath;  ///< empty: nothing restored
  };
  const std::vector<Case> cases = {
      {"missing folders are made", "C:\\gone\\deeper\\tool.exe",
       [](OriginRestoreTest& t, const std::string&) {
         // Quarantine leaves the emptied folders behind. Moving the top one away takes "deeper"
         // with it, so the restore has two levels to make.
         ASSERT_TRUE(t.fake_.files().Rename("C:\\gone", "C:\\moved").ok());
       },
       OriginRestoreStatus::Restored, "C:\\gone\\deeper\\tool.exe"},
      {"a file at the name is kept and the (2) name used", "C:\\work\\setup.exe",
       [](OriginRestoreTest& t, const std::string&) {
         // Quarantine freed this name, so the new file takes it before the restore asks for it.
         ASSERT_TRUE(t.fake_.fakeFiles().AddFile("C:\\work\\setup.exe", "new file").ok());
       },
       OriginRestoreStatus::Restored, "C:\\work\\setup (2).exe"},
      {"Chinese folders and names", "C:\\文档\\报告\\木马.exe", nullptr, OriginRestoreStatus::Restored,
       "C:\\文档\\报告\\木马.exe"},
      {"an item without a record is refused", "C:\\work\\norecord.exe",
       [](OriginRestoreTest& t, const std::string& item) {
         ASSERT_TRUE(t.fake_.files().Delete(OriginRecordPath(t.fake_, item)).ok());
       },
       OriginRestoreStatus::NoRecord, ""},
      {"a record without an item restores nothing", "C:\\work\\noitem.exe",
       [](OriginRestoreTest& t, const std::string& item) {
         // Only the item goes; its record stays and must still be there after the failed restore.
         ASSERT_TRUE(t.fake_.files().Delete(t.store_.Folder() + "\\" + item).ok());
       },
       OriginRestoreStatus::ContainerMissing, ""},
      {"a link in the place of a folder is refused", "C:\\swap\\inner\\tool.exe",
       [](OriginRestoreTest& t, const std::string&) {
         ASSERT_TRUE(t.fake_.fakeFiles().AddFolder("C:\\Windows\\System32").ok());
         // The real folder is moved aside to free its name for the link. A restore that followed
         // the link would write tool.exe into System32.
         ASSERT_TRUE(t.fake_.files().Rename("C:\\swap\\inner", "C:\\swap\\old").ok());
         ASSERT_TRUE(t.fake_.fakeFiles().AddLink("C:\\swap\\inner", "C:\\Windows\\System32").ok());
       },
       OriginRestoreStatus::DestinationRefused, ""},
      {"a file in the place of a folder is refused", "C:\\blocked\\sub\\tool.exe",
       [](OriginRestoreTest& t, const std::string&) {
         ASSERT_TRUE(t.fake_.files().Rename("C:\\blocked\\sub", "C:\\blocked\\old").ok());
         ASSERT_TRUE(t.fake_.fakeFiles().AddFile("C:\\blocked\\sub", "a file").ok());
       },
       OriginRestoreStatus::DestinationRefused, ""},
      {"a record another account wrote is refused", "C:\\work\\forged.exe",
       [](OriginRestoreTest& t, const std::string& item) {
         // Any user may write a shared quarantine folder: a record naming a folder
         // only administrators may write must not send an administrator's restore there.
         ASSERT_TRUE(t.fake_.fakeFiles().AddFolder("C:\\Windows\\System32").ok());
         // Writing the record makes this program its owner, so the owner must be changed
         // afterwards, not before.
         ASSERT_TRUE(WriteOriginRecord(t.fake_, item, {"C:\\Windows\\System32\\tool.exe", ""}).ok());
         ASSERT_TRUE(t.fake_.fakeFiles().SetOtherOwner(OriginRecordPath(t.fake_, item)).ok());
       },
       OriginRestoreStatus::RecordNotTrusted, ""},
  };
  // The cases share one machine and its state carries over, so a new case needs paths that do not
  // collide with those of earlier ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string item = Quarantine(c.original);
    if (c.arrange) c.arrange(*this, item);
    // Taken after the change, because one case deletes the record itself; a refusal must leave it
    // as it was, present or absent.
    const bool hadRecord = fake_.files().Exists(OriginRecordPath(fake_, item));
    const OriginRestoreOutcome outcome = RestoreToOrigin(fake_, item);
    EXPECT_EQ(outcome.status, c.status) << outcome.failureText;
    EXPECT_EQ(outcome.restoredPath, c.restoredPath);
    const bool itemThere = fake_.files().Exists(store_.Folder() + "\\" + item);
    if (c.status == OriginRestoreStatus::Restored) {
      EXPECT_EQ(Read(c.restoredPath), kPayload);
      EXPECT_FALSE(itemThere);
      EXPECT_FALSE(fake_.files().Exists(OriginRecordPath(fake_, item)));
      EXPECT_NE(LogText().find(std::string(kRestoreLogEntry) + item), std::string::npos);
    } else {
      // Nothing written, and what was there stays.
      EXPECT_EQ(fake_.files().Exists(OriginRecordPath(fake_, item)), hadRecord);
      // In the exempt case the change deleted the item, so its absence says nothing about the
      // restore.
      if (c.status != OriginRestoreStatus::ContainerMissing) {
        EXPECT_TRUE(itemThere);
      }
      // Something else may stand at the original path; only the payload there would mean that a
      // restore took place.
      EXPECT_FALSE(fake_.files().Exists(c.original) && Read(c.original) == kPayload);
    }
  }
  // The file that held the name is untouched.
  EXPECT_EQ(Read("C:\\work\\setup.exe"), "new file");
  // Both the link case and the rewritten record lead to this path, so one check after the loop
  // covers the two.
  EXPECT_FALSE(fake_.files().Exists("C:\\Windows\\System32\\tool.exe"));
}

TEST_F(OriginRestoreTest, OnlyRecordsOfThisAccountOrTheAdministratorsAreTrusted) {
  const std::string item = Quarantine("C:\\work\\owned.exe");
  auto ours = ReadOriginRecord(fake_, item);
  ASSERT_TRUE(ours.ok() && ours->has_value());
  EXPECT_TRUE((*ours)->ownerTrusted);
  ASSERT_TRUE(fake_.fakeFiles().SetOtherOwner(OriginRecordPath(fake_, item)).ok());
  auto theirs = ReadOriginRecord(fake_, item);
  ASSERT_TRUE(theirs.ok() && theirs->has_value());
  EXPECT_FALSE((*theirs)->ownerTrusted);
  // A record with another owner is still parsed in full; only the flag changes, and the refusal is
  // left to the restore.
  EXPECT_EQ((*theirs)->originalPath, "C:\\work\\owned.exe");
  // Written anew by this program, the record is its own again.
  ASSERT_TRUE(WriteOriginRecord(fake_, item, {"C:\\work\\owned.exe", ""}).ok());
  EXPECT_TRUE((*ReadOriginRecord(fake_, item))->ownerTrusted);
}

TEST_F(OriginRestoreTest, PanelRestoreDeleteAndDeleteAllTakeTheRecordsWithThem) {
  const std::string restored = Quarantine("C:\\a\\one.exe");
  const std::string deleted = Quarantine("C:\\a\\two.exe");
  const std::string rest = Quarantine("C:\\a\\three.exe");
  // This restore takes only the item name and works inside the quarantine folder, yet it must drop
  // the record as well.
  ASSERT_TRUE(store_.Restore(restored).Restored());
  EXPECT_FALSE(fake_.files().Exists(OriginRecordPath(fake_, restored)));
  ASSERT_EQ(store_.DeleteItem(deleted).status, DeleteStatus::Deleted);
  EXPECT_FALSE(fake_.files().Exists(OriginRecordPath(fake_, deleted)));
  // A record left without an item by an older run goes with delete all.
  ASSERT_TRUE(WriteOriginRecord(fake_, "stray.exe.exe.zeq", OriginRecord{"C:\\x.exe", ""}).ok());
  // The record of the remaining item shows that the two removals above took no record but their
  // own.
  EXPECT_TRUE(fake_.files().Exists(OriginRecordPath(fake_, rest)));
  ASSERT_EQ(store_.DeleteAll().survivors, 0u);
  auto left = fake_.files().ListFolder(OriginFolder(fake_));
  ASSERT_TRUE(left.ok());
  // An empty listing proves that both the last item's record and the stray one are gone, while the
  // folder itself remains.
  EXPECT_TRUE(left->empty());
}

TEST_F(OriginRestoreTest, ARecordThatIsNoFullPathIsRefused) {
  // A relative path, a path relative to a drive's current folder, and a path that ends in a
  // separator and so names no file.
  for (const std::string path : {"relative\\tool.exe", "C:tool.exe", "C:\\folder\\"}) {
    SCOPED_TRACE(path);
    // The item from the first pass is still there in later ones, so its existence is enough if
    // adding it again fails.
    ASSERT_TRUE(fake_.fakeFiles().AddFile("C:\\Kestrix\\Quarantine\\x.exe.exe.zeq", "HE3\r").ok() ||
                fake_.files().Exists("C:\\Kestrix\\Quarantine\\x.exe.exe.zeq"));
    // Rewritten in each pass by this program, so the owner is in order and the refusal comes from
    // the path.
    ASSERT_TRUE(WriteOriginRecord(fake_, "x.exe.exe.zeq", OriginRecord{path, ""}).ok());
    EXPECT_EQ(RestoreToOrigin(fake_, "x.exe.exe.zeq").status, OriginRestoreStatus::DestinationRefused);
  }
}

}  // namespace
}  // namespace quarantine
