// Importing hash lists into the store and removing hashes: what the report says, what
// the store holds afterwards, and what is left alone when a change cannot be made.
#include "signatures/engine/HashImport.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "HashStoreFixtures.h"
#include "platform/Platform.h"
#include "support/TempFolder.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using platform::DigestKind;
using signatures::HashEntry;
using signatures::HashList;
using signatures::HashStore;
using signatures::LineProblem;

// The hashes are in lower case because Held() compares them with the text that ToHex writes. The
// last digit differs from the rest, so a hash cut short or shifted would not pass for the whole
// one.
const std::string kA256 = std::string(63, 'a') + "1";
const std::string kB256 = std::string(63, 'b') + "2";
const std::string kC1 = std::string(39, 'c') + "3";
const std::string kD5 = std::string(31, 'd') + "4";

// This returns a view, not a copy: the text must stay alive and unchanged while the span is in
// use.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The tests change the store file only through the import and remove calls or by writing its bytes
// directly, then judge it by loading it again with Held() or by comparing raw bytes.
class HashImportTest : public ::testing::Test {
 protected:
  base::Expected<signatures::ImportReport> Import(const std::vector<std::pair<std::string, std::string>>& lists,
                                                  std::string_view prefix = "") {
    std::vector<HashList> given;
    // The loop binds by reference so that the spans point into the caller's strings, which live
    // until the import has returned; a copy made in the loop would be gone by then.
    for (const auto& [title, text] : lists) given.push_back({title, Bytes(text)});
    return signatures::ImportHashLists(platform_->files(), path_, given, prefix);
  }
  // The store's entries as "HEX SIZE NAME" texts, in the store's order.
  std::vector<std::string> Held() {
    // A fresh store is loaded from disk on each call, so the result shows what was really written.
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    HashStore store;
    EXPECT_TRUE(store.Load(platform_->files(), path_).ok());
    std::vector<std::string> held;
    for (const HashEntry& entry : store.Entries()) {
      held.push_back(platform::ToHex(entry.digest) + " " + (entry.size ? std::to_string(*entry.size) : "*") + " " +
                     entry.name);
    }
    // Sorted as text, so expected lists must be sorted the same way before they are compared.
    std::sort(held.begin(), held.end());
    return held;
  }

  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  testing_support::TempFolder folder_;
  // Members are initialised in the order they are declared, so this must stay below folder_. No
  // file exists at the path until a test makes one, and the first import creates the store.
  std::string path_ = folder_ / "Hashes.kxh";
};

TEST_F(HashImportTest, EachFormIsTakenAndEachBadLineReportedWithItsNumber) {
  const std::string hsb = "\xEF\xBB\xBF# feed of the day\r\n" + kA256 + ":100:Win.A\r\n\r\n" + kC1 + ":*:Win.C:73\r\n" +
                          kA256.substr(1) + ":5:Short\r\n" + kB256 + ":x:BadSize\r\n";
  const std::string sums = kB256 + "  dropper.exe\n" + "\\" + kA256 + "  c:\\\\x.exe\n" + kD5 + "  \n";
  const std::string plain = kD5 + "\nzz\n";
  auto report = Import({{"feeds/day.hsb", hsb}, {"sums.txt", sums}, {"/lists/md5.txt", plain}}, "Feed.");
  ASSERT_TRUE(report.ok());
  // The five are kA256 with size 100 and, each of any size, kC1, kB256, kA256 again and kD5. The
  // same hash with a size and without one makes two entries, which is why only four are counted as
  // of any size.
  EXPECT_EQ(report->added, 5u);
  EXPECT_EQ(report->alreadyPresent, 0u);
  EXPECT_EQ(report->duplicates, 1u) << "the last list's hash is the second list's third line";
  EXPECT_EQ(report->addedAnySize, 4u);
  EXPECT_TRUE(report->anySize);
  EXPECT_TRUE(report->written);
  EXPECT_EQ(report->entries, 5u);
  struct Rejected {
    size_t list;
    uint64_t line;
    LineProblem problem;
  };
  // Lists are counted from 0 and lines from 1, so {2, 2} is "zz" on the second line of the third
  // list.
  const Rejected expected[] = {
      {0, 5, LineProblem::WrongLength}, {0, 6, LineProblem::SizeNotANumber}, {2, 2, LineProblem::NotHex}};
  ASSERT_EQ(report->rejected.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(report->rejected[i].list, expected[i].list) << i;
    EXPECT_EQ(report->rejected[i].line, expected[i].line) << i;
    EXPECT_EQ(report->rejected[i].problem, expected[i].problem) << i;
  }
  // A bare hash is named after its list; "HASH  " with nothing after it is a bare hash
  // too, and the same as the one in the third list.
  std::vector<std::string> held = {kA256 + " 100 Feed.Win.A", kC1 + " * Feed.Win.C", kB256 + " * Feed.dropper.exe",
                                   kA256 + " * Feed.c:\\x.exe", kD5 + " * Feed.sums.txt"};
  std::sort(held.begin(), held.end());
  EXPECT_EQ(Held(), held);
}

// Digest and size together decide whether two lines are the same; the name does not, and the first
// name seen is kept. Six lines give four entries and two duplicates: "Second" within the first
// list and "B.Again" across the lists.
TEST_F(HashImportTest, RepeatsInTheInputAndEntriesAlreadyHeldAreCountedNotAdded) {
  const std::string list = kA256 + ":100:First\n" + kA256 + ":100:Second\n" + kA256 + ":200:OtherSize\n" + kA256 +
                           ":*:AnySize\n" + kB256 + ":100:B\n";
  auto first = Import({{"one.hsb", list}, {"two.hsb", kB256 + ":100:B.Again\n"}});
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->added, 4u);
  EXPECT_EQ(first->duplicates, 2u);
  EXPECT_EQ(first->alreadyPresent, 0u);
  std::vector<std::string> held = {kA256 + " 100 First", kA256 + " 200 OtherSize", kA256 + " * AnySize",
                                   kB256 + " 100 B"};
  std::sort(held.begin(), held.end());
  EXPECT_EQ(Held(), held);

  const auto before = folder_.Read("Hashes.kxh");
  auto again = Import({{"one.hsb", list}});
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->added, 0u);
  // A repeat within the input counts as a duplicate even when the store holds the entry as well,
  // so the five lines come out as 4 already present and 1 duplicate.
  EXPECT_EQ(again->alreadyPresent, 4u);
  EXPECT_EQ(again->duplicates, 1u);
  EXPECT_FALSE(again->written);
  EXPECT_EQ(folder_.Read("Hashes.kxh"), before) << "nothing new: the store is not rewritten";
}

// Two imports at once, as two programs would run them: each holds the store's lock
// for its whole read-modify-write, so neither loses the other's entries.
TEST_F(HashImportTest, ImportsRunningAtOnceKeepEveryEntry) {
  constexpr int kWriters = 12;
  std::vector<std::string> lists(kWriters);
  std::vector<std::string> held;
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < 20; ++i) {
      char hex[65];
      // 56 digits for the writer and 8 for the entry make the 64 of a SHA-256, and the buffer has
      // one more place for the ending zero. Writer 2, entry 3 gets size 203 and name W2, so no two
      // writers share an entry.
      std::snprintf(hex, sizeof hex, "%056x%08x", w, i);
      lists[w] += std::string(hex) + ":" + std::to_string(w * 100 + i) + ":W" + std::to_string(w) + "\n";
      held.push_back(std::string(hex) + " " + std::to_string(w * 100 + i) + " W" + std::to_string(w));
    }
  }
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // w is captured by value because the loop goes on changing it while the threads run. The lists
    // are shared by reference, which holds because no thread outlives the join below.
    writers.emplace_back([&, w] {
      // Each thread has a platform object of its own, as separate programs would, so the only
      // thing they share is the store's path.
      auto platform = platform::CreateNativePlatform();
      HashList list{"w.hsb", Bytes(lists[w])};
      if (!signatures::ImportHashLists(platform->files(), path_, std::span(&list, 1), "").ok()) ++failures;
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(failures.load(), 0);
  std::sort(held.begin(), held.end());
  EXPECT_EQ(Held(), held);
}

TEST_F(HashImportTest, ADamagedStoreIsNeverRewritten) {
  ASSERT_TRUE(Import({{"a.hsb", kA256 + ":1:A\n"}}).ok());
  std::vector<uint8_t> damaged = folder_.Read("Hashes.kxh");
  // One flipped bit in the middle is enough: import and removal must both notice it, fail, and
  // leave the damaged bytes exactly as they were.
  damaged[damaged.size() / 2] ^= 0x40;
  folder_.Write("Hashes.kxh", damaged);
  auto report = Import({{"b.hsb", kB256 + ":2:B\n"}});
  ASSERT_FALSE(report.ok());
  EXPECT_EQ(folder_.Read("Hashes.kxh"), damaged);
  auto removed = signatures::RemoveHash(platform_->files(), path_, *platform::DigestFromHex(kA256));
  ASSERT_FALSE(removed.ok());
  EXPECT_EQ(folder_.Read("Hashes.kxh"), damaged);
}

#ifndef _WIN32
// A link planted where the store belongs is refused, and what it leads to is left as
// it is.
TEST_F(HashImportTest, ALinkInPlaceOfTheStoreIsRefusedAndItsTargetKept) {
  folder_.Write("elsewhere", std::string("not a store"));
  // Nothing has been imported yet, so the path is free for the link. Its target exists, so an
  // import that followed the link would find a file there to read or replace.
  ASSERT_EQ(::symlink((folder_ / "elsewhere").c_str(), path_.c_str()), 0);
  auto report = Import({{"a.hsb", kA256 + ":1:A\n"}});
  ASSERT_FALSE(report.ok());
  EXPECT_EQ(report.error().number, base::errc::PathFileAccessError);
  const auto kept = folder_.Read("elsewhere");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "not a store");
}
#endif

TEST_F(HashImportTest, RemoveTakesEveryEntryOfTheHashAndNothingElse) {
  ASSERT_TRUE(
      Import({{"a.hsb", kA256 + ":1:A1\n" + kA256 + ":2:A2\n" + kA256 + ":*:A3\n" + kB256 + ":1:B\n" + kD5 + ":1:D\n"}})
          .ok());
  auto removed = signatures::RemoveHash(platform_->files(), path_, *platform::DigestFromHex(kA256));
  ASSERT_TRUE(removed.ok());
  // Removal goes by the digest alone: the entries with size 1, size 2 and any size all go, while
  // another hash that also has size 1 stays.
  EXPECT_EQ(*removed, 3u);
  EXPECT_EQ(Held(), (std::vector<std::string>{kB256 + " 1 B", kD5 + " 1 D"}));

  // Removing a hash that is not held is a success with a count of 0, and the file keeps its bytes.
  const auto before = folder_.Read("Hashes.kxh");
  auto none = signatures::RemoveHash(platform_->files(), path_, *platform::DigestFromHex(kA256));
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(*none, 0u);
  EXPECT_EQ(folder_.Read("Hashes.kxh"), before);
}

}  // namespace
