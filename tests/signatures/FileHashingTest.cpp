// Files read for their digests: through one handle, never a partial read taken for a
// whole one, never a file read that no entry's size calls for; and the detection
// service that answers for an open file from both stores.
#include "signatures/engine/FileHashing.h"

#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "HashStoreFixtures.h"
#include "platform/fake/FakePlatform.h"
#include "signatures/engine/DetectionService.h"
#include "signatures/engine/Fingerprint.h"
#include "signatures/engine/ModSignature.h"

namespace {

using platform::DigestKind;
using signatures::HashEntry;
using signatures::KindBit;

// A file in memory that can change between reads, and counts them.
class ChangingFile final : public platform::FileHandle {
 public:
  explicit ChangingFile(std::vector<uint8_t> content) : content_(std::move(content)) {}
  base::Expected<size_t> ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    ++reads;
    // The count is raised first, so the hook sees 1 on the first read. It runs before the bounds
    // check, so this same read already works on the changed content.
    if (beforeRead) beforeRead(reads, content_);
    // A read at or past the end succeeds with zero bytes, so a file that was cut shows up as a
    // short read and not as an error.
    if (offset >= content_.size()) return size_t{0};
    const size_t count = std::min<size_t>(buffer.size(), content_.size() - static_cast<size_t>(offset));
    std::copy_n(content_.begin() + static_cast<long>(offset), count, buffer.begin());
    return count;
  }
  base::Expected<uint64_t> Size() override {
    ++sizes;
    if (beforeSize) beforeSize(sizes, content_);
    return static_cast<uint64_t>(content_.size());
  }
  bool OwnedByUsOrAdministrators() override { return true; }
  // The identity stays the same whatever the hooks do, so a change can be noticed only through the
  // reads and the size.
  platform::FileIdentity Identity() const override { return {1, 1}; }

  std::function<void(int, std::vector<uint8_t>&)> beforeRead;
  std::function<void(int, std::vector<uint8_t>&)> beforeSize;
  int reads = 0;
  int sizes = 0;

 private:
  std::vector<uint8_t> content_;
};

// The same size and seed give the same bytes on each call, so a test can build a file and its
// store entry separately and still have them agree. Another seed stands for another file.
std::vector<uint8_t> Content(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

// A size of nullopt makes an entry that applies to files of any size.
HashEntry EntryOf(DigestKind kind, const std::vector<uint8_t>& content, std::optional<uint64_t> size,
                  std::string name) {
  return {*platform::DigestOf(kind, content), size, std::move(name)};
}

TEST(FileHashingTest, OneReadGivesEachDigestAskedForAndTheFirstBytes) {
  const std::vector<uint8_t> content = Content(600000, 1);
  ChangingFile file(content);
  std::array<uint8_t, 1000> head{};
  auto hashed =
      signatures::HashFile(file, content.size(), KindBit(DigestKind::Md5) | KindBit(DigestKind::Sha256), head);
  ASSERT_TRUE(hashed.ok());
  ASSERT_EQ(hashed->digests.size(), 2u);
  // A mask of kinds carries no order of its own, so these two lines fix the order of the results:
  // MD5 before SHA-256.
  EXPECT_EQ(hashed->digests[0], *platform::DigestOf(DigestKind::Md5, content));
  EXPECT_EQ(hashed->digests[1], *platform::DigestOf(DigestKind::Sha256, content));
  EXPECT_EQ(hashed->size, content.size());
  // The file is longer than the buffer, so the buffer is filled to its end.
  EXPECT_EQ(hashed->headBytes, head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), content.begin()));
}

// Whatever the file does while it is read, a digest of anything but the whole file as
// it stood is never given.
TEST(FileHashingTest, AFileThatChangesSizeWhileReadGivesNoDigest) {
  using Change = std::function<void(int, std::vector<uint8_t>&)>;
  const Change grow = [](int, std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() + 10); };
  const Change shrink = [](int, std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() / 2); };
  struct Case {
    std::string what;
    Change beforeRead;
    Change beforeSize;
  };
  const Case cases[] = {
      {"grows after the first read",
       [&](int n, auto& b) {
         // The first read still sees the old content; the change comes just before the second. The
         // hook fires only on that one call, so the file changes once and then stays as it is.
         if (n == 2) grow(n, b);
       },
       {}},
      {"shrinks after the first read",
       [&](int n, auto& b) {
         if (n == 2) shrink(n, b);
       },
       {}},
      {"grows once the read is done",
       {},
       [&](int n, auto& b) {
         // The first size call is the one the caller makes before hashing. The change therefore
         // waits for a second call, which HashFile has to make itself after reading; without that
         // call the hook would never fire and the digest would be accepted.
         if (n == 2) grow(n, b);
       }},
      {"is cut once the read is done",
       {},
       [&](int n, auto& b) {
         if (n == 2) shrink(n, b);
       }},
  };
  for (const Case& c : cases) {
    // That is 786,437 bytes. Growing makes it 786,447 and cutting it 393,218, so the new size
    // differs from the old one in each case.
    ChangingFile file(Content(3 * 256 * 1024 + 5, 2));
    file.beforeRead = c.beforeRead;
    file.beforeSize = c.beforeSize;
    // The hooks are set before this line, so the size asked for here counts as call 1.
    auto hashed = signatures::HashFile(file, *file.Size(), KindBit(DigestKind::Sha256));
    ASSERT_FALSE(hashed.ok()) << c.what;
    EXPECT_EQ(hashed.error(), signatures::ChangedWhileReadError()) << c.what;

    // The store's check says the file could not be checked, and lists nothing.
    ChangingFile again(Content(3 * 256 * 1024 + 5, 2));
    // The entry holds the size and digest of the unchanged content, so the file would be listed if
    // it had not changed. An empty match list alone would not prove much; the failure must be set
    // as well.
    const auto store = signatures::testing::StoreOf(
        {EntryOf(DigestKind::Sha256, Content(3 * 256 * 1024 + 5, 2), 3 * 256 * 1024 + 5, "Listed")});
    again.beforeRead = c.beforeRead;
    again.beforeSize = c.beforeSize;
    const signatures::HashCheck check = signatures::CheckByHash(*store, again);
    EXPECT_TRUE(check.matches.empty()) << c.what;
    ASSERT_TRUE(check.failure.has_value()) << c.what;
  }
}

TEST(FileHashingTest, OnlyAFileOfAListedSizeIsReadAndOnlyForTheKindsOfThatSize) {
  const std::vector<uint8_t> content = Content(5000, 3);
  // The MD5 entry is for 4999 bytes, so it has no bearing on the 5000-byte file, which only the
  // SHA-1 entry can match.
  const auto store = signatures::testing::StoreOf(
      {EntryOf(DigestKind::Sha1, content, 5000, "By.Sha1"), EntryOf(DigestKind::Md5, Content(4999, 4), 4999, "Other")});
  ChangingFile listed(content);
  const signatures::HashCheck check = signatures::CheckByHash(*store, listed);
  EXPECT_TRUE(check.read);
  ASSERT_EQ(check.matches.size(), 1u);
  EXPECT_EQ(check.matches[0].threatName, "By.Sha1");
  EXPECT_EQ(check.matches[0].digest.kind, DigestKind::Sha1);

  // One byte more: no entry has that size, and the file is never read.
  std::vector<uint8_t> longer = content;
  longer.push_back(0);
  ChangingFile unlisted(longer);
  const signatures::HashCheck none = signatures::CheckByHash(*store, unlisted);
  EXPECT_FALSE(none.read);
  EXPECT_TRUE(none.matches.empty());
  EXPECT_EQ(unlisted.reads, 0);

  // The same bytes of another size would be another file: an entry names its size.
  const auto otherSize = signatures::testing::StoreOf({EntryOf(DigestKind::Sha1, content, 5001, "Wrong.Size")});
  // The content has 5000 bytes and the entry says 5001. Its digest is right, so the size alone
  // keeps it from matching.
  ChangingFile same(content);
  EXPECT_TRUE(signatures::CheckByHash(*otherSize, same).matches.empty());
}

// The guard's question for an open file: by fingerprint, by hash of its size or of
// any size, by both, or not at all.
TEST(DetectionServiceTest, AnOpenFileIsListedByFingerprintByHashOrBoth) {
  platform::fake::FakePlatform platform;
  platform::Files& files = platform.files();
  const std::vector<uint8_t> byPrint = Content(24000, 5);
  const std::vector<uint8_t> byHash = Content(3000, 6);
  const std::vector<uint8_t> anySize = Content(3100, 7);
  // It has the same 3000 bytes in length as the file listed by hash but other content, so a match
  // on size alone would wrongly list it.
  const std::vector<uint8_t> clean = Content(3000, 8);
  // Naming the pair type on the first element lets the braced elements after it take the same
  // type.
  for (const auto& [name, bytes] : {std::pair<std::string, std::vector<uint8_t>>{"C:\\print.bin", byPrint},
                                    {"C:\\hash.bin", byHash},
                                    {"C:\\any.bin", anySize},
                                    {"C:\\clean.bin", clean}}) {
    ASSERT_TRUE(files.WriteAllAtomic(name, bytes).ok());
  }
  signatures::ModSignature records(files, platform.system(), "C:\\Signature.ZEQGuard");
  ASSERT_TRUE(records.AppendSignature("Print.Threat", "", signatures::FingerprintOfHead(byPrint)).ok());
  // The three entries cover a listed size, no size at all, and a file that the fingerprint record
  // lists too.
  const auto hashes = signatures::testing::StoreOf({EntryOf(DigestKind::Sha256, byHash, 3000, "Hash.Threat"),
                                                    EntryOf(DigestKind::Md5, anySize, std::nullopt, "Any.Threat"),
                                                    EntryOf(DigestKind::Sha1, byPrint, 24000, "Both.Threat")});
  const signatures::DetectionService service(records, *hashes);

  struct Case {
    std::string path;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"C:\\print.bin", {"Print.Threat", "Both.Threat"}},
      {"C:\\hash.bin", {"Hash.Threat"}},
      {"C:\\any.bin", {"Any.Threat"}},
      {"C:\\clean.bin", {}},
  };
  for (const Case& c : cases) {
    const signatures::FileListings listed = service.CheckAt(files, c.path);
    std::vector<std::string> names;
    for (const signatures::Listing& listing : listed.listings) names.push_back(listing.threatName);
    // The order counts: for print.bin the fingerprint listing comes before the hash listing.
    EXPECT_EQ(names, c.names) << c.path;
    EXPECT_FALSE(listed.failure.has_value()) << c.path;
  }
  const signatures::FileListings both = service.CheckAt(files, "C:\\print.bin");
  ASSERT_EQ(both.listings.size(), 2u);
  // The fingerprint listing points to its record, here the first one appended, and has no digest.
  // The hash listing carries the digest that matched.
  EXPECT_EQ(both.listings[0].recordIndex, 0u);
  EXPECT_FALSE(both.listings[0].digest.has_value());
  EXPECT_EQ(both.listings[1].digest, *platform::DigestOf(DigestKind::Sha1, byPrint));

  // What cannot be opened is not listed, and the answer says why.
  const signatures::FileListings missing = service.CheckAt(files, "C:\\missing.bin");
  EXPECT_FALSE(missing.Listed());
  // An empty list alone would look just like the answer for clean.bin; the failure tells a file
  // that was not checked from one that was checked and not listed.
  ASSERT_TRUE(missing.failure.has_value());
  EXPECT_EQ(missing.failure->number, base::errc::FileNotFound);
}

}  // namespace
