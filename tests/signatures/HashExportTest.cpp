// The store written out as lists: each form's lines, and a round trip through import.
#include "signatures/engine/HashExport.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "HashStoreFixtures.h"
#include "platform/Platform.h"
#include "signatures/engine/HashImport.h"
#include "support/TempFolder.h"

namespace {

using signatures::ExportFormat;
using signatures::HashEntry;

// DigestFromHex is given nothing but the text, so the lengths of 64, 40 and 32 digits are what
// tell SHA-256, SHA-1 and MD5 apart.
const std::string kExportSha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kExportSha1 = "0123456789abcdef0123456789abcdef01234567";
const std::string kExportMd5 = "0123456789abcdef0123456789abcdef";

// A missing size is written as * in the hsb form, and the line then gets a fourth field, 73. A
// colon in a name becomes an underscore because colons separate the fields. The sha256sum form
// drops the size; a name with a backslash has it doubled, and the line starts with one more
// backslash as the sign that the name is escaped.
TEST(HashExportTest, EachFormWritesTheLinesItsToolsRead) {
  struct Case {
    ExportFormat format;
    std::string hex;
    std::optional<uint64_t> size;
    std::string name;
    std::string line;
  };
  const Case cases[] = {
      {ExportFormat::Hsb, kExportSha256, 1234, "Win.A", kExportSha256 + ":1234:Win.A"},
      {ExportFormat::Hsb, kExportSha1, std::nullopt, "Win.B", kExportSha1 + ":*:Win.B:73"},
      {ExportFormat::Hsb, kExportSha256, 9, "a:b", kExportSha256 + ":9:a_b"},
      {ExportFormat::Hdb, kExportMd5, 0, "Empty", kExportMd5 + ":0:Empty"},
      {ExportFormat::Sha256Sum, kExportSha256, 5, "dropper.exe", kExportSha256 + "  dropper.exe"},
      {ExportFormat::Sha256Sum, kExportSha256, std::nullopt, "c:\\x.exe", "\\" + kExportSha256 + "  c:\\\\x.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(signatures::ExportLine(c.format, *platform::DigestFromHex(c.hex), c.size, c.name), c.line) << c.line;
  }
  EXPECT_TRUE(signatures::FormatHolds(ExportFormat::Hsb, platform::DigestKind::Sha1));
  EXPECT_FALSE(signatures::FormatHolds(ExportFormat::Hsb, platform::DigestKind::Md5));
  EXPECT_FALSE(signatures::FormatHolds(ExportFormat::Sha256Sum, platform::DigestKind::Sha1));
  EXPECT_EQ(signatures::ExportFormatNamed("sha256sum"), ExportFormat::Sha256Sum);
  // The name must match as a whole: "hsbx" is refused although it begins with "hsb".
  EXPECT_FALSE(signatures::ExportFormatNamed("hsbx").has_value());
}

// What is exported imports back to the same entries (the sha256sum form has no sizes,
// so its entries come back as of any size).
TEST(HashExportTest, ExportedListsImportBackToTheSameEntries) {
  // The fixed seed gives the same digests on each run, so a failure can be repeated.
  std::mt19937_64 random(11);
  std::vector<HashEntry> entries;
  for (int i = 0; i < 60; ++i) {
    // The kinds take turns, 20 entries of each. Every fourth entry has no size, and as 3 and 4
    // share no factor, each kind gets 5 of those 15.
    const platform::DigestKind kind = platform::kDigestKinds[static_cast<size_t>(i % 3)];
    std::optional<uint64_t> size;
    if (i % 4 != 0) size = static_cast<uint64_t>(i) * 1000;
    // The backslash in each name makes the sha256sum form use its escaping, which the import has
    // to undo.
    entries.push_back({signatures::testing::RandomDigest(kind, random), size, "Name." + std::to_string(i) + "\\x"});
  }
  const auto store = signatures::testing::StoreOf(entries);
  auto platform = platform::CreateNativePlatform();
  testing_support::TempFolder folder;
  const signatures::ExportText hsb = signatures::ExportHashes(*store, ExportFormat::Hsb);
  const signatures::ExportText hdb = signatures::ExportHashes(*store, ExportFormat::Hdb);
  const signatures::ExportText sums = signatures::ExportHashes(*store, ExportFormat::Sha256Sum);
  // The hsb form holds the 40 SHA-1 and SHA-256 entries and counts the 20 MD5 ones as left out;
  // the hdb form takes those 20.
  EXPECT_EQ(hsb.lines, 40u);
  EXPECT_EQ(hsb.leftOut, 20u);
  EXPECT_EQ(hdb.lines, 20u);
  EXPECT_EQ(sums.lines, 20u);

  // The span only points into the text, so the exported texts must outlive the imports that read
  // them.
  auto bytes = [](const std::string& text) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };
  // Neither list holds all three kinds; only both together bring back the 60 entries.
  const signatures::HashList lists[] = {{"x.hsb", bytes(hsb.text)}, {"x.hdb", bytes(hdb.text)}};
  auto report = signatures::ImportHashLists(platform->files(), folder / "Hashes.kxh", lists, "");
  ASSERT_TRUE(report.ok());
  EXPECT_TRUE(report->rejected.empty());
  signatures::HashStore back;
  ASSERT_TRUE(back.Load(platform->files(), folder / "Hashes.kxh").ok());
  EXPECT_EQ(back.EntryCount(), entries.size());
  for (const HashEntry& entry : entries) EXPECT_TRUE(back.Contains(entry.digest, entry.size)) << entry.name;

  // The sums go into a store of their own, as entries from the first import would otherwise be
  // found too and hide a loss.
  const signatures::HashList sumList[] = {{"x.sha256", bytes(sums.text)}};
  auto sumReport = signatures::ImportHashLists(platform->files(), folder / "Sums.kxh", sumList, "");
  ASSERT_TRUE(sumReport.ok());
  EXPECT_TRUE(sumReport->rejected.empty());
  signatures::HashStore sumsBack;
  ASSERT_TRUE(sumsBack.Load(platform->files(), folder / "Sums.kxh").ok());
  for (const HashEntry& entry : signatures::testing::StoreOf(entries)->Entries()) {
    if (entry.digest.kind != platform::DigestKind::Sha256) continue;
    // The largest size exported is 59 * 1000 = 59000, so a lookup with 424242 can only succeed if
    // the entry came back as one of any size.
    const auto found = sumsBack.Find(entry.digest, 424242);
    ASSERT_EQ(found.size(), 1u) << entry.name;
    EXPECT_EQ(found[0].threatName, entry.name);
  }
}

}  // namespace
