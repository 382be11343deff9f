// The signature database file and its store.
#include "signatures/engine/ModSignature.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "support/TempFolder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using signatures::ModSignature;
using signatures::SignatureRecord;

// Builds database files byte by byte, independently of the code under test.
class DatabaseBytes {
 public:
  // The header is 12 bytes: a 4-byte count, then an 8-byte date, in the machine's own byte order.
  // The count is written as given and not derived from the records added later, which lets tests
  // claim 7 or -2 records whatever follows.
  DatabaseBytes(int32_t count, double date) {
    Raw(&count, 4);
    Raw(&date, 8);
  }
  // A text is a 16-bit byte count followed by the bytes, with no terminator: "Worm.Foo" becomes 8,
  // 0 and then 8 bytes. The caller passes bytes already in the file's code page. The count wraps
  // above 65535, so longer texts would give a broken file.
  DatabaseBytes& Text(const std::string& cp936) {
    const uint16_t n = static_cast<uint16_t>(cp936.size());
    Raw(&n, 2);
    Raw(cp936.data(), cp936.size());
    return *this;
  }
  // A record is five texts in a row without a length or separator of its own, so the next record
  // can be found only by reading all five. The last two texts are written even when the caller
  // leaves them out.
  DatabaseBytes& Record(const std::string& name, const std::string& aux1, const std::string& fp,
                        const std::string& aux2 = "", const std::string& aux3 = "") {
    return Text(name).Text(aux1).Text(fp).Text(aux2).Text(aux3);
  }
  // Appends bytes without a length prefix. Tests use it directly to write a count that promises
  // more than follows, which Text can't do.
  DatabaseBytes& Raw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
    return *this;
  }
  // Public, so that a test can write the bytes to disk and later compare the file with them.
  std::vector<uint8_t> bytes;
};

class ModSignatureTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  testing_support::TempFolder folder_;
  std::string path_ = folder_ / "Signature.ZEQGuard";
  // Each call gives a new store on the same path. Tests use a second one as a reader, which can
  // know only what reached the file and nothing the first store holds in memory.
  ModSignature Store() { return ModSignature(platform_->files(), platform_->system(), path_); }
};

TEST_F(ModSignatureTest, LoadsRecordsInFileOrderAndIgnoresTrailingBytes) {
  DatabaseBytes db(3, 45000.0);
  db.Record("Trojan.Agent.X1", "a", "260EC047")
      .Record("Worm.Foo", "", "17FFF7AB", "x", "y")
      .Record("Trojan.Agent.X2", "b", "260EC047");
  // 25 is the length of the text without its terminating zero. The header counts three records, so
  // reading has to stop before these bytes.
  db.Raw("garbage after the records", 25);
  folder_.Write("Signature.ZEQGuard", db.bytes);

  ModSignature store = Store();
  ASSERT_TRUE(store.LoadSignatures().ok());
  EXPECT_EQ(store.Header().RecordCount, 3);
  EXPECT_EQ(store.Header().ReleaseDate, 45000.0);
  ASSERT_EQ(store.Records().size(), 3u);
  EXPECT_EQ(store.Records()[1], (SignatureRecord{"Worm.Foo", "", "17FFF7AB", "x", "y"}));

  // The lookup returns indexes into Records(), here 0 and 2: all records with the fingerprint, in
  // file order, even though another record lies between them.
  const auto matches = store.FindByFingerprint("260EC047");
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(store.Records()[matches[0]].ThreatName, "Trojan.Agent.X1");
  EXPECT_EQ(store.Records()[matches[1]].ThreatName, "Trojan.Agent.X2");
  EXPECT_TRUE(store.FindByFingerprint("260ec047").empty()) << "comparison is case-sensitive";
  EXPECT_TRUE(store.FindByFingerprint("").empty());
  EXPECT_EQ(store.FirstMatch("17FFF7AB")->ThreatName, "Worm.Foo");
}

TEST_F(ModSignatureTest, HeaderWithOneRecordOfEmptyTexts) {
  DatabaseBytes db(1, 0.0);
  db.Record("", "", "");
  folder_.Write("Signature.ZEQGuard", db.bytes);
  ModSignature store = Store();
  ASSERT_TRUE(store.LoadSignatures().ok());
  ASSERT_EQ(store.Records().size(), 1u);
  EXPECT_EQ(store.Records()[0], SignatureRecord{});
}

TEST_F(ModSignatureTest, LoadFailuresReportTheirErrorAndLeaveTheStoreAsDescribed) {
  // The same store goes through all the loads below, so each one must replace the header and
  // records left by the one before.
  ModSignature store = Store();
  auto missing = store.LoadSignatures();
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().number, 53);
  EXPECT_EQ(signatures::LoadFailureText(missing.error()),
            "Error 53 (File not found) in procedure GetData of Form Database");
  EXPECT_TRUE(store.Records().empty());

  DatabaseBytes negative(-2, 45000.0);
  negative.Record("A", "", "1");
  folder_.Write("Signature.ZEQGuard", negative.bytes);
  auto subscript = store.LoadSignatures();
  ASSERT_FALSE(subscript.ok());
  EXPECT_EQ(signatures::LoadFailureText(subscript.error()),
            "Error 9 (Subscript out of range) in procedure GetData of Form Database");
  // The header is kept although the load failed, but the whole record behind it is not read: a
  // negative count gives error 9 and no records.
  EXPECT_EQ(store.Header().RecordCount, -2);
  EXPECT_TRUE(store.Records().empty());

  folder_.Write("Signature.ZEQGuard", DatabaseBytes(0, 45000.0).bytes);
  EXPECT_TRUE(store.LoadSignatures().ok()) << "a count of 0 is an empty store, not a failure";
  EXPECT_TRUE(store.Records().empty());
}

TEST_F(ModSignatureTest, ShortFilesLoadWhatIsThere) {
  // The header says 7; five whole records, then a sixth cut inside its third text.
  DatabaseBytes db(7, 45000.0);
  for (int i = 0; i < 5; ++i) db.Record("T" + std::to_string(i), "", std::to_string(i));
  // The sixth record gets two whole texts, then a third whose count promises 10 bytes when only 3
  // follow.
  db.Text("Cut").Text("aux");
  const uint16_t claimed = 10;
  db.Raw(&claimed, 2).Raw("ABC", 3);
  folder_.Write("Signature.ZEQGuard", db.bytes);

  ModSignature store = Store();
  ASSERT_TRUE(store.LoadSignatures().ok());
  EXPECT_EQ(store.Header().RecordCount, 7) << "the header's figure is kept";
  ASSERT_EQ(store.Records().size(), 6u) << "records wholly beyond the end are not created";
  // The text that was cut is dropped entirely, so "ABC" doesn't appear, while the two whole texts
  // before it are kept and the remaining fields stay empty.
  EXPECT_EQ(store.Records()[5], (SignatureRecord{"Cut", "aux", "", "", ""}));

  // A count far beyond what the file holds allocates nothing for the missing records.
  DatabaseBytes huge(0x7FFFFFFF, 45000.0);
  huge.Record("Only", "", "1");
  folder_.Write("Signature.ZEQGuard", huge.bytes);
  // The header claims 2147483647 records. Reserving room for that many up front would exhaust
  // memory, so the records have to be limited by the bytes really there.
  ASSERT_TRUE(store.LoadSignatures().ok());
  EXPECT_EQ(store.Records().size(), 1u);

  // Shorter than the header: the missing bytes read as zeros.
  folder_.Write("Signature.ZEQGuard", std::vector<uint8_t>{3, 0});
  ASSERT_TRUE(store.LoadSignatures().ok());
  // The two bytes 3 and 0 are completed with zeros to a 4-byte count of 3. With no bytes left for
  // records, none is created.
  EXPECT_EQ(store.Header().RecordCount, 3);
  EXPECT_TRUE(store.Records().empty());
}

TEST_F(ModSignatureTest, AppendWritesTheExactLayoutDatedToday) {
  DatabaseBytes db(3, 40000.0);
  db.Record("A", "1", "11", "x", "y").Record("B", "", "22").Record("C", "", "33");
  folder_.Write("Signature.ZEQGuard", db.bytes);

  ModSignature store = Store();
  ASSERT_TRUE(store.LoadSignatures().ok());
  // Today's date is taken before and after the append, so the test also holds when midnight passes
  // between the two; the file may carry either date.
  const double before = platform::Today(platform_->system());
  ASSERT_TRUE(store.AppendSignature("Trojan.New", "aux", "ABC").ok());
  const double after = platform::Today(platform_->system());

  const auto file = folder_.Read("Signature.ZEQGuard");
  int32_t count;
  double date;
  // The fields are copied out because a position in a byte vector need not be aligned for the
  // type, as with the date at offset 4.
  std::memcpy(&count, file.data(), 4);
  std::memcpy(&date, file.data() + 4, 8);
  EXPECT_EQ(count, 4);
  EXPECT_TRUE(date == before || date == after) << date;
  // The cast drops the fraction, so a date such as 45000.5 would become 45000 and differ.
  EXPECT_EQ(date, static_cast<double>(static_cast<int64_t>(date))) << "midnight: no time of day";

  // The date just checked is reused, which leaves the comparison of the whole file independent of
  // the day the test runs.
  DatabaseBytes expected(4, date);
  expected.Record("A", "1", "11", "x", "y")
      .Record("B", "", "22")
      .Record("C", "", "33")
      .Record("Trojan.New", "aux", "ABC", "", "");
  // Comparing all bytes shows that the old records are unchanged and in order, that the new one
  // comes last, and that its two unspecified texts are still written.
  EXPECT_EQ(file, expected.bytes);
  // The store that appended must show the new record at once, without another load.
  EXPECT_EQ(store.Header().RecordCount, 4);
  EXPECT_EQ(store.FirstMatch("ABC")->ThreatName, "Trojan.New");
}

TEST_F(ModSignatureTest, ChineseNamesRoundTripWithGbkByteCounts) {
  ModSignature writer = Store();
  // There is no file yet, so this load has to fail. The append that follows must still work and
  // create the database.
  ASSERT_FALSE(writer.LoadSignatures().ok());
  ASSERT_TRUE(writer.AppendSignature("木马.灰鸽子", "后门", "1A2B").ok());

  const auto file = folder_.Read("Signature.ZEQGuard");
  // 14 is the 12-byte header plus the 2-byte count of the first text, which is why the name starts
  // at offset 14.
  ASSERT_GE(file.size(), 14u);
  // The count is put together with its low byte first. Five Chinese characters at two bytes each
  // and one dot make 11, where UTF-8 would need 16.
  EXPECT_EQ(file[12] | file[13] << 8, 11) << "two bytes per Chinese character, one for the dot";
  EXPECT_EQ(std::string(file.begin() + 14, file.begin() + 25), "\xC4\xBE\xC2\xED.\xBB\xD2\xB8\xEB\xD7\xD3");

  ModSignature reader = Store();
  ASSERT_TRUE(reader.LoadSignatures().ok());
  ASSERT_EQ(reader.Records().size(), 1u);
  // The texts come back as UTF-8, equal to what the writer was given, so the conversion to the
  // file's code page and back loses nothing here.
  EXPECT_EQ(reader.Records()[0], (SignatureRecord{"木马.灰鸽子", "后门", "1A2B", "", ""}));
}

TEST_F(ModSignatureTest, MoreThan32768RecordsLoadBackWhole) {
  ModSignature store = Store();
  // 40000 is beyond 32767, the largest signed 16-bit number, so a count or index kept in 16 bits
  // would go wrong here.
  DatabaseBytes db(40000, 45000.0);
  for (int i = 0; i < 40000; ++i) db.Record("Threat." + std::to_string(i), "", std::to_string(i));
  folder_.Write("Signature.ZEQGuard", db.bytes);
  ASSERT_TRUE(store.LoadSignatures().ok());
  ASSERT_TRUE(store.AppendSignature("Threat.last", "", "FFFF").ok());

  ModSignature reader = Store();
  ASSERT_TRUE(reader.LoadSignatures().ok());
  ASSERT_EQ(reader.Records().size(), 40001u);
  // The last record from the old file and the appended one are checked side by side, where an
  // index off by one would show.
  EXPECT_EQ(reader.Records()[39999].ThreatName, "Threat.39999");
  EXPECT_EQ(reader.Records()[40000].Fingerprint, "FFFF");
}

TEST_F(ModSignatureTest, LookupsAgreeWithAPlainSearchOfEveryRecord) {
  // Groups of equal fingerprints spread through the file, fingerprints that are not
  // ASCII (compared as UTF-8), ones that differ only in case or length, and an empty one.
  const std::vector<std::string> kinds = {"260EC047", "260ec047", "260EC04", "", "\xC4\xBE\xC2\xED", "17FFF7AB"};
  DatabaseBytes db(3000, 45000.0);
  for (int i = 0; i < 3000; ++i) {
    // Every seventh record takes a special fingerprint in rotation: records 0 and 42 both get the
    // first one, record 7 the second. The others use i % 500, so equal numbers lie 500 records
    // apart.
    const std::string fingerprint =
        i % 7 == 0 ? kinds[static_cast<size_t>(i / 7) % kinds.size()] : std::to_string(i % 500);
    db.Record("Threat." + std::to_string(i), "", fingerprint);
  }
  folder_.Write("Signature.ZEQGuard", db.bytes);
  ModSignature store = Store();
  ASSERT_TRUE(store.LoadSignatures().ok());

  // The queries are UTF-8 while the file holds code page 936 bytes, so the Chinese one matches
  // only if fingerprints are converted on loading. "500" can't occur, as i % 500 ends at 499, and
  // "none" was not written either.
  std::vector<std::string> queries = {"木马",     "260EC047", "260ec047", "260EC04", "",
                                      "17FFF7AB", "499",      "0",        "500",     "none"};
  for (const std::string& query : queries) {
    // Indexes are collected in ascending order, and the comparison is exact, so FindByFingerprint
    // must return them in file order.
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < store.Records().size(); ++i) {
      if (store.Records()[i].Fingerprint == query) expected.push_back(i);
    }
    EXPECT_EQ(store.FindByFingerprint(query), expected) << query;
    for (uint32_t index : expected) EXPECT_EQ(store.ThreatNameOf(index), "Threat." + std::to_string(index));
  }
  // Without this check the loop would also pass if the search and the lookup both found nothing
  // for this query.
  EXPECT_FALSE(store.FindByFingerprint("木马").empty()) << "the code page 936 bytes of 木马 are in the file";
  // With 3000 records the last index is 2999. An index past it gives an empty name instead of an
  // error.
  EXPECT_EQ(store.ThreatNameOf(3000), "") << "past the last record";
}

TEST_F(ModSignatureTest, RewritingKeepsStoredBytesThatAreNotValidText) {
  // A stored text that is not valid code page 936 is shown with a replacement
  // character, but the file keeps its original bytes when rewritten.
  DatabaseBytes db(1, 45000.0);
  // The byte 0xFF doesn't start a character in code page 936, so it can't be converted.
  db.Record("Bad\xFF", "", "1");
  folder_.Write("Signature.ZEQGuard", db.bytes);
  ModSignature store = Store();
  ASSERT_TRUE(store.LoadSignatures().ok());
  // The three bytes after "Bad" are U+FFFD, the replacement character, in UTF-8.
  EXPECT_EQ(store.Records()[0].ThreatName, "Bad\xEF\xBF\xBD");
  // An append writes the earlier records again. Had they been rebuilt from the converted names,
  // the original 0xFF would be lost.
  ASSERT_TRUE(store.AppendSignature("Next", "", "2").ok());
  const auto file = folder_.Read("Signature.ZEQGuard");
  EXPECT_EQ(std::string(file.begin() + 14, file.begin() + 18), "Bad\xFF");
}

TEST_F(ModSignatureTest, FailedAppendChangesNeitherFileNorStore) {
  DatabaseBytes db(1, 45000.0);
  db.Record("A", "", "1");
  folder_.Write("Signature.ZEQGuard", db.bytes);
  ModSignature store = Store();
  ASSERT_TRUE(store.LoadSignatures().ok());

  // The emoji has no code in code page 936, so the record can't be written. That has to be noticed
  // before the file or the records in memory change.
  auto unencodable = store.AppendSignature("Worm.😀", "", "2");
  ASSERT_FALSE(unencodable.ok());
  EXPECT_EQ(signatures::AppendFailureText(unencodable.error()),
            "Error 5 (Invalid procedure call or argument) in procedure PutData of Form Database");
  EXPECT_EQ(store.Records().size(), 1u);
  EXPECT_EQ(store.Header().RecordCount, 1);
  EXPECT_EQ(folder_.Read("Signature.ZEQGuard"), db.bytes);

  // A text's length is stored in two bytes, so 65535 is the limit. 70000 must give error 6 and not
  // a count that has wrapped round to 4464.
  auto tooLong = store.AppendSignature(std::string(70000, 'x'), "", "2");
  ASSERT_FALSE(tooLong.ok());
  EXPECT_EQ(tooLong.error().number, 6);

  // Here the folder itself doesn't exist. An append creates a database file but not its folder,
  // and so reports error 76.
  ModSignature elsewhere(platform_->files(), platform_->system(), folder_ / "no-such-folder/Signature.ZEQGuard");
  auto noFolder = elsewhere.AppendSignature("A", "", "1");
  ASSERT_FALSE(noFolder.ok());
  EXPECT_EQ(noFolder.error().number, 76);
  EXPECT_TRUE(elsewhere.Records().empty());
}

TEST_F(ModSignatureTest, AnEmptyFileIsAnEmptyDatabase) {
  const std::vector<uint8_t> nothing;
  const signatures::ParsedDatabase parsed = signatures::ParseSignatureDatabase(nothing);
  EXPECT_EQ(parsed.database.header.RecordCount, 0);
  EXPECT_TRUE(parsed.database.records.empty());
  EXPECT_FALSE(parsed.failure.has_value());
  // No bytes at all count as a whole database without records. That is why the append below is
  // accepted, whereas a file holding half a header is refused in the next test.
  EXPECT_FALSE(parsed.partial);

  folder_.Write("Signature.ZEQGuard", nothing);
  ModSignature store = Store();
  ASSERT_TRUE(store.LoadSignatures().ok());
  EXPECT_TRUE(store.Records().empty());
  ASSERT_TRUE(store.AppendSignature("A.B", "", "1").ok());
  ModSignature reader = Store();
  ASSERT_TRUE(reader.LoadSignatures().ok());
  EXPECT_EQ(reader.Records().size(), 1u);
}

// Contents that load only in part: an append would rewrite them without the rest.
TEST_F(ModSignatureTest, AnAppendNeverRewritesADatabaseThatDidNotLoadWhole) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Two whole records, then a third that ends inside its third text: 8 bytes are promised and 2
  // are there.
  DatabaseBytes cut(3, 45000.0);
  cut.Record("A", "", "1").Record("B", "", "2").Text("C").Text("");
  const uint16_t claimed = 8;
  cut.Raw(&claimed, 2).Raw("12", 2);
  DatabaseBytes missing(3, 45000.0);
  missing.Record("A", "", "1");
  // The third case has 6 of the 12 header bytes: the whole count and the first two bytes of the
  // date.
  const Case cases[] = {
      {"last record cut inside a text", cut.bytes},
      {"records missing after the last whole one", missing.bytes},
      {"header cut short", {1, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Adds the case's name to any failure reported in this pass of the loop.
    SCOPED_TRACE(c.what);
    folder_.Write("Signature.ZEQGuard", c.bytes);
    EXPECT_TRUE(signatures::ParseSignatureDatabase(c.bytes).partial);
    ModSignature store = Store();
    ASSERT_TRUE(store.LoadSignatures().ok()) << "what is whole still loads";
    auto appended = store.AppendSignature("New", "", "9");
    ASSERT_FALSE(appended.ok());
    // Loading accepts the partial file but appending does not. Writing back just the records that
    // were loaded would destroy the bytes that couldn't be read.
    EXPECT_EQ(appended.error().number, base::errc::InputPastEndOfFile);
    EXPECT_EQ(folder_.Read("Signature.ZEQGuard"), c.bytes);
  }
  DatabaseBytes whole(1, 45000.0);
  whole.Record("A", "", "1");
  // The counterpart to the cases above: a file that holds all it promises must not be marked
  // partial, or no append to it would be possible.
  EXPECT_FALSE(signatures::ParseSignatureDatabase(whole.bytes).partial);
}

// Appends that run at once, each from a store of its own as separate programs would,
// all keep their records.
TEST_F(ModSignatureTest, AppendsRunningAtOnceKeepEveryRecord) {
  constexpr int kWriters = 20;
  std::vector<std::thread> writers;
  // The threads only count their failures; the count is checked on the test's own thread once all
  // have finished. It has to be atomic because several threads may add to it at the same time.
  std::atomic<int> failures{0};
  for (int i = 0; i < kWriters; ++i) {
    // The index is captured by value because the loop changes it while threads are starting. The
    // counter is captured by reference and stays alive until the joins below.
    writers.emplace_back([this, i, &failures] {
      auto platform = platform::CreateNativePlatform();
      // Each store loads whatever the file holds at that moment, possibly nothing. Other threads
      // may append before this one does, so AppendSignature has to build on the file's current
      // contents; writing back only what was loaded would drop their records.
      ModSignature store(platform->files(), platform->system(), path_);
      (void)store.LoadSignatures();
      if (!store.AppendSignature("Threat." + std::to_string(i), "", std::to_string(i + 1)).ok()) ++failures;
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures.load(), 0);
  ModSignature reader = Store();
  ASSERT_TRUE(reader.LoadSignatures().ok());
  EXPECT_EQ(reader.Header().RecordCount, kWriters);
  std::vector<std::string> names;
  for (const SignatureRecord& record : reader.Records()) names.push_back(record.ThreatName);
  // Threads append in no fixed order, so both lists are sorted before they are compared. They sort
  // as text, with "Threat.10" before "Threat.2", which doesn't matter as long as both use the same
  // order.
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected;
  for (int i = 0; i < kWriters; ++i) expected.push_back("Threat." + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

#ifndef _WIN32
// A database reached through a link is rewritten where it is; a read-only one stays
// as it is, whatever its folder allows.
TEST_F(ModSignatureTest, ALinkedDatabaseIsRewrittenInPlaceAndAReadOnlyOneIsRefused) {
  DatabaseBytes db(1, 45000.0);
  db.Record("A", "", "1");
  std::filesystem::create_directories(std::filesystem::path(folder_ / "real"));
  folder_.Write("real/Signature.ZEQGuard", db.bytes);
  ASSERT_EQ(::symlink((folder_ / "real/Signature.ZEQGuard").c_str(), path_.c_str()), 0);

  ModSignature store = Store();
  // This store was not loaded before the append, and the record already in the file must still
  // survive, which the count of 2 below confirms.
  ASSERT_TRUE(store.AppendSignature("B", "", "2").ok());
  struct stat st {};
  // lstat describes the link itself, where stat would follow it. An append that put a new file in
  // the place of path_ would show up here as a regular file.
  ASSERT_EQ(::lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  // Reading by the real path proves that the new record reached the target and not a separate file
  // at the link's place.
  ModSignature real(platform_->files(), platform_->system(), folder_ / "real/Signature.ZEQGuard");
  ASSERT_TRUE(real.LoadSignatures().ok());
  EXPECT_EQ(real.Records().size(), 2u);

  const auto before = folder_.Read("real/Signature.ZEQGuard");
  // Only the file becomes read-only. Its folder stays writable, so replacing the file with a new
  // one would still be possible; the refusal must come from the file's own mode.
  ASSERT_EQ(::chmod((folder_ / "real/Signature.ZEQGuard").c_str(), 0444), 0);
  // Both names lead to the same file, so the refusal must be the same through the link and
  // directly.
  for (const std::string& path : {path_, folder_ / "real/Signature.ZEQGuard"}) {
    ModSignature readOnly(platform_->files(), platform_->system(), path);
    auto appended = readOnly.AppendSignature("C", "", "3");
    ASSERT_FALSE(appended.ok()) << path;
    EXPECT_EQ(appended.error().number, base::errc::PermissionDenied) << path;
  }
  EXPECT_EQ(folder_.Read("real/Signature.ZEQGuard"), before);
  ASSERT_EQ(::lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}
#endif

}  // namespace
