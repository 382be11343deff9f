// The hash store file: lookups against a plain search, and stores that are cut, damaged
// or not files at all, which are refused whole.
#include "signatures/engine/HashStore.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "HashStoreFixtures.h"
#include "platform/Platform.h"
#include "support/TempFolder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using platform::Digest;
using platform::DigestKind;
using signatures::HashEntry;
using signatures::HashStore;
using signatures::StoreDamage;
using signatures::testing::RandomDigest;
using signatures::testing::StoreBytes;
using signatures::testing::StoreOf;

// The shift is done on a 64-bit one because shifting a plain int by 32 is undefined. The result,
// 4294967296, is the first size that no longer fits in 32 bits.
constexpr uint64_t k4GiB = uint64_t{1} << 32;

// Entries whose sizes collide often, with sizes on both sides of 4 GiB (where the
// store changes from 32 to 64 bits) and entries of any size, of every kind.
std::vector<HashEntry> MixedEntries(std::mt19937_64& random, size_t count) {
  // 4096 is listed twice, so it is drawn for 2 picks in 10 and several entries end up sharing that
  // size.
  const uint64_t sizes[] = {0, 1, 17, 4096, 4096, 65535, k4GiB - 1, k4GiB, k4GiB + 1, signatures::kMaxListedSize};
  std::vector<HashEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    // The generator's results are unsigned, so the remainder is a valid index of 0, 1 or 2; the
    // kind array must hold at least three kinds.
    const DigestKind kind = platform::kDigestKinds[random() % 3];
    // Names repeat after 37 entries: entries 0 and 37 are both "Threat.0". A name therefore
    // doesn't identify an entry, and the tests compare digests and sizes as well.
    HashEntry entry{RandomDigest(kind, random), std::nullopt, "Threat." + std::to_string(i % 37)};
    // About one entry in eight keeps no size and so stands for any size. Of the others, a third
    // take a size from the list above and the rest one from 0 to 299, a range narrow enough for
    // many collisions.
    if (random() % 8 != 0) entry.size = random() % 3 == 0 ? sizes[random() % std::size(sizes)] : random() % 300;
    entries.push_back(std::move(entry));
  }
  return entries;
}

TEST(HashStoreTest, LookupsAgreeWithAPlainSearchOfEveryEntry) {
  // A fixed seed makes the generator give the same sequence on each run, so a failing probe can be
  // reproduced.
  std::mt19937_64 random(7);
  const std::vector<HashEntry> entries = MixedEntries(random, 3000);
  const auto store = StoreOf(entries);
  ASSERT_EQ(store->EntryCount(), entries.size());

  // Every entry's own digest and size, the same digest at another size, and digests
  // no entry has, at sizes entries have.
  struct Probe {
    // The digest and the file size that are asked for together; the size is a plain number here,
    // since a file being looked up has a definite one.
    Digest digest;
    uint64_t size;
  };
  std::vector<Probe> probes;
  for (const HashEntry& entry : entries) {
    // An entry of any size is probed at an arbitrary size from 0 to 299, where it must still be
    // found. The argument of value_or is evaluated for sized entries too, so the generator
    // advances once here for each entry, and changing this changes all later probes.
    const uint64_t size = entry.size.value_or(random() % 300);
    probes.push_back({entry.digest, size});
    // One byte more must lose a match that depends on the size but keep one from an entry of any
    // size. For the entries at 4 GiB - 1 this step also crosses the 32-bit limit.
    probes.push_back({entry.digest, size + 1});
    probes.push_back({RandomDigest(entry.digest.kind, random), size});
  }
  for (const Probe& probe : probes) {
    // Each pair holds whether the match came from an entry of any size, then the threat name, in
    // the order the store has to return them.
    std::vector<std::pair<bool, std::string>> expected;
    // The pass for sized entries comes first and the one for entries of any size second. Since the
    // two vectors are compared element by element, Find must return its matches in this order too.
    for (bool anySize : {false, true}) {
      for (const HashEntry& entry : entries) {
        // The inequality selects sized entries in the first pass and unsized ones in the second.
        // The size is dereferenced only when anySize is false, where the inequality has already
        // shown that it is present; reordering the conditions would read an empty optional.
        if (entry.digest == probe.digest && entry.size.has_value() != anySize &&
            (anySize || *entry.size == probe.size)) {
          expected.emplace_back(anySize, entry.name);
        }
      }
    }
    std::vector<std::pair<bool, std::string>> found;
    for (const signatures::HashMatch& match : store->Find(probe.digest, probe.size)) {
      EXPECT_EQ(match.digest, probe.digest);
      found.emplace_back(match.anySize, match.threatName);
    }
    EXPECT_EQ(found, expected) << platform::ToHex(probe.digest) << " at " << probe.size;
    // Contains answers for an entry listed with exactly this size. A digest matched solely by an
    // entry of any size must give false here, although Find returns it.
    EXPECT_EQ(store->Contains(probe.digest, probe.size),
              std::any_of(expected.begin(), expected.end(), [](auto& e) { return !e.first; }));

    // The expected kinds ignore the probe's digest: an entry adds its bit if it has this size or
    // no size, because this question is asked before a digest has been computed.
    signatures::DigestKinds kinds = 0;
    for (const HashEntry& entry : entries) {
      if (!entry.size || *entry.size == probe.size) kinds |= signatures::KindBit(entry.digest.kind);
    }
    EXPECT_EQ(store->KindsForSize(probe.size), kinds) << probe.size;
  }

  // What it holds, entry for entry.
  std::vector<HashEntry> sorted = entries;
  // Entries are compared by position below, so the expected list has to be put in ListingBefore
  // order first; the generated one is in random order.
  std::sort(sorted.begin(), sorted.end(),
            [](const HashEntry& a, const HashEntry& b) { return signatures::ListingBefore(a, b); });
  const std::vector<HashEntry> held = store->Entries();
  // This has to stop the test on a mismatch, since the loop below indexes both vectors with the
  // same counter.
  ASSERT_EQ(held.size(), sorted.size());
  for (size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(held[i].digest, sorted[i].digest);
    EXPECT_EQ(held[i].size, sorted[i].size);
    EXPECT_EQ(held[i].name, sorted[i].name);
  }
}

TEST(HashStoreTest, ASizeNoEntryHasCallsForNoDigestAndTheKindsAreOnlyThoseOfTheSize) {
  std::mt19937_64 random(8);
  const auto store = StoreOf({{RandomDigest(DigestKind::Sha1, random), 100, "A"},
                              {RandomDigest(DigestKind::Sha256, random), 100, "B"},
                              {RandomDigest(DigestKind::Md5, random), 200, "C"},
                              {RandomDigest(DigestKind::Sha256, random), 5 * k4GiB, "D"}});
  EXPECT_EQ(store->KindsForSize(99), 0);
  EXPECT_EQ(store->KindsForSize(100), signatures::KindBit(DigestKind::Sha1) | signatures::KindBit(DigestKind::Sha256));
  EXPECT_EQ(store->KindsForSize(200), signatures::KindBit(DigestKind::Md5));
  // 5 * 4 GiB has 32 zero low bits, so a lookup that dropped the high half would search for size 0
  // and miss this entry.
  EXPECT_EQ(store->KindsForSize(5 * k4GiB), signatures::KindBit(DigestKind::Sha256));
  // 4 GiB + 100 has the same low 32 bits as 100. A lookup that cut the size would wrongly return
  // the SHA-1 and SHA-256 bits.
  EXPECT_EQ(store->KindsForSize(100 + k4GiB), 0) << "sizes are never cut to 32 bits";
  EXPECT_FALSE(store->HasAnySize());

  // One entry of any size makes every size call for its kind.
  const auto any = StoreOf({{RandomDigest(DigestKind::Md5, random), std::nullopt, "Any"},
                            {RandomDigest(DigestKind::Sha256, random), 100, "B"}});
  EXPECT_TRUE(any->HasAnySize());
  EXPECT_EQ(any->KindsForSize(12345), signatures::KindBit(DigestKind::Md5));
  // The two sources are combined: MD5 from the entry of any size and SHA-256 from the entry of
  // exactly 100 bytes.
  EXPECT_EQ(any->KindsForSize(100), signatures::KindBit(DigestKind::Md5) | signatures::KindBit(DigestKind::Sha256));
}

TEST(HashStoreTest, AnEmptyStoreIsAFileWithNoEntries) {
  const auto store = StoreOf({});
  EXPECT_TRUE(store->Empty());
  EXPECT_EQ(store->EntryCount(), 0u);
  EXPECT_TRUE(store->KindsForSize(0) == 0);
}

// Every way a file can differ from what was written is refused, and the store is then
// empty: never a part of it used.
TEST(HashStoreTest, CutOrDamagedStoresAreRefusedWhole) {
  std::mt19937_64 random(9);
  const std::vector<uint8_t> good = StoreBytes(MixedEntries(random, 200));
  ASSERT_GT(good.size(), 1000u);
  const size_t partA = signatures::kHashStoreHeaderBytes + 8;  // inside the first sizes
  const size_t partB = good.size() - 3;                        // inside the names
  // Flipping one bit guarantees a changed byte while the length stays the same, so these cases
  // test the check of the contents and not that of the length.
  auto flipped = [&](size_t at) {
    std::vector<uint8_t> bytes = good;
    bytes[at] ^= 0x10;
    return bytes;
  };
  auto cut = [&](size_t size) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(size)); };
  std::vector<uint8_t> longer = good;
  // A surplus byte is expected to be reported as Cut as well: the length has to match exactly, in
  // both directions.
  longer.push_back(0);
  std::vector<uint8_t> notOurs = good;
  notOurs[0] = 'X';

  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
    StoreDamage damage;
  };
  // The expected damage depends on where the bytes differ. A flipped bit inside the header gives
  // HeaderDamaged and one behind it Damaged, while a file that ends right after a whole header
  // still counts as Cut.
  const Case cases[] = {
      {"empty file", {}, StoreDamage::NotAStore},
      {"another file", notOurs, StoreDamage::NotAStore},
      {"cut inside the header", cut(100), StoreDamage::Cut},
      {"cut after the header", cut(signatures::kHashStoreHeaderBytes), StoreDamage::Cut},
      {"cut in the middle", cut(good.size() / 2), StoreDamage::Cut},
      {"cut by one byte", cut(good.size() - 1), StoreDamage::Cut},
      {"one byte too many", longer, StoreDamage::Cut},
      {"a header byte changed", flipped(20), StoreDamage::HeaderDamaged},
      {"the header's last byte changed", flipped(signatures::kHashStoreHeaderBytes - 1), StoreDamage::HeaderDamaged},
      {"a size changed", flipped(partA), StoreDamage::Damaged},
      {"a name changed", flipped(partB), StoreDamage::Damaged},
  };
  for (const Case& c : cases) {
    HashStore store;
    // The store is first filled from good bytes, so that being empty afterwards is the work of the
    // refused Adopt and not just its initial state. Both byte vectors outlive the store, which
    // keeps the views valid.
    ASSERT_TRUE(store.Adopt(signatures::ViewOfBytes(good)).ok());
    ASSERT_FALSE(store.Empty());
    auto adopted = store.Adopt(signatures::ViewOfBytes(c.bytes));
    ASSERT_FALSE(adopted.ok()) << c.what;
    EXPECT_EQ(adopted.error().text, signatures::StoreDamageText(c.damage)) << c.what;
    EXPECT_TRUE(store.Empty()) << c.what;
    EXPECT_TRUE(store.Find(MixedEntries(random, 1)[0].digest, 0).empty()) << c.what;
  }
}

class HashStoreFileTest : public ::testing::Test {
 protected:
  // Members are initialized in the order they are declared, so path_ has to stay below folder_,
  // from which it is built. GoogleTest creates a new fixture for each test, which gives each its
  // own folder.
  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  testing_support::TempFolder folder_;
  std::string path_ = folder_ / "Hashes.kxh";
};

TEST_F(HashStoreFileTest, AMissingStoreIsEmptyAndAWrittenOneLoads) {
  HashStore store;
  // No file has been written yet. An absent store counts as success with no entries, unlike a
  // damaged one, which is an error.
  ASSERT_TRUE(store.Load(platform_->files(), path_).ok());
  EXPECT_TRUE(store.Empty());

  std::mt19937_64 random(10);
  const std::vector<HashEntry> entries = MixedEntries(random, 50);
  folder_.Write("Hashes.kxh", StoreBytes(entries));
  ASSERT_TRUE(store.Load(platform_->files(), path_).ok());
  EXPECT_EQ(store.EntryCount(), entries.size());
  // The result is dereferenced without comparing it with end(), so the entries must include at
  // least one with a size.
  const HashEntry& sized = *std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.size.has_value(); });
  EXPECT_TRUE(store.Contains(sized.digest, sized.size));

  // A damaged file that replaces it empties the store.
  std::vector<uint8_t> damaged = StoreBytes(entries);
  // Only the lowest bit of the last byte changes and the length stays right, so the refusal has to
  // come from checking the contents.
  damaged.back() ^= 1;
  folder_.Write("Hashes.kxh", damaged);
  auto loaded = store.Load(platform_->files(), path_);
  ASSERT_FALSE(loaded.ok());
  EXPECT_TRUE(store.Empty());
  EXPECT_NE(signatures::HashStoreFailureText(path_, loaded.error()).find("Import the lists again"), std::string::npos);
}

#ifndef _WIN32
// A link, a pipe, a device or a folder where the store belongs is never read as one.
TEST_F(HashStoreFileTest, ALinkPipeDeviceOrFolderIsRefusedAsAStore) {
  // The link's target is a valid store without entries, so the link can only be refused for being
  // a link.
  folder_.Write("real.kxh", StoreBytes({}));
  ASSERT_EQ(::symlink((folder_ / "real.kxh").c_str(), (folder_ / "link.kxh").c_str()), 0);
  // Opening a pipe for reading normally blocks until a writer appears, and none does here. Load
  // has to refuse it without waiting, or the test would hang.
  ASSERT_EQ(::mkfifo((folder_ / "fifo.kxh").c_str(), 0600), 0);
  std::filesystem::create_directory(folder_ / "folder.kxh");
  // The elements of a braced list in a range-for must all have one type, which is why the device's
  // name is wrapped in std::string.
  for (const std::string& path :
       {folder_ / "link.kxh", folder_ / "fifo.kxh", std::string("/dev/null"), folder_ / "folder.kxh"}) {
    HashStore store;
    auto loaded = store.Load(platform_->files(), path);
    ASSERT_FALSE(loaded.ok()) << path;
    EXPECT_EQ(loaded.error().number, base::errc::PathFileAccessError) << path;
    EXPECT_NE(signatures::HashStoreFailureText(path, loaded.error()).find("not a regular file"), std::string::npos);
  }
}
#endif

}  // namespace
