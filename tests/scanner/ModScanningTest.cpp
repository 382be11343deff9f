// The scan engine on the fake machine: order of the walk, counting, filtering,
// matching, stopping, links, depth and files that change under the walk.
#include "scanner/engine/ModScanning.h"

#include <gtest/gtest.h>

#include "ScanFixture.h"

#ifndef _WIN32
#include <pthread.h>
#endif

namespace scanner {
namespace {

using fixture::kFingerprintA;
using fixture::kFingerprintFF;
using fixture::kFingerprintNothing;

struct TypeCase {
  const char* name;
  bool scanned;
};

class IsScannedTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(IsScannedTypeTest, TheLastThreeCharactersOccurInTheList) {
  EXPECT_EQ(IsScannedType(GetParam().name), GetParam().scanned) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, IsScannedTypeTest,
    ::testing::Values(TypeCase{"setup.exe", true}, TypeCase{"SETUP.EXE", true}, TypeCase{"lib.Dll", true},
                      TypeCase{"page.html", true}, TypeCase{"page.shtml", true}, TypeCase{"x.tml", true},
                      TypeCase{"thumbs.db", true}, TypeCase{"DB", true}, TypeCase{"E", true},
                      TypeCase{"file E D", true}, TypeCase{"readme.txt", true}, TypeCase{"autorun.inf", true},
                      TypeCase{"a.zip", false}, TypeCase{"a.js", false}, TypeCase{"a.zeq", false},
                      TypeCase{"noextension", false}, TypeCase{"病毒.exe", true}, TypeCase{"a.病毒", false},
                      TypeCase{"x.ｅｘｅ", false}, TypeCase{"exe", true}, TypeCase{"XE", true}, TypeCase{"ZZ", false}));

class ModScanningTest : public ::testing::Test, protected fixture::ScanFixture {
 public:
  fixture::RecordingObserver observer_;
  ModScanning scanning_{fake_, store_};
};

TEST_F(ModScanningTest, EntriesComeBeforeSubfoldersAndEveryEntryCounts) {
  AddFile("C:\\S\\b.exe", fixture::ContentA());
  AddFile("C:\\S\\a.txt", "short");
  AddFile("C:\\S\\Sub\\z.com", fixture::ContentA());
  AddFile("C:\\S\\Sub\\Deeper\\y.bin", fixture::ContentA());
  AddFolder("C:\\S\\x.exe");
  AddRecord("Trojan.A", kFingerprintA);
  scanning_.ScanFolder("C:\\S", observer_);

  EXPECT_EQ(observer_.entries,
            (std::vector<std::string>{"C:\\S\\a.txt", "C:\\S\\b.exe", "C:\\S\\Sub", "C:\\S\\x.exe",
                                      "C:\\S\\Sub\\Deeper", "C:\\S\\Sub\\z.com", "C:\\S\\Sub\\Deeper\\y.bin"}));
  EXPECT_EQ(scanning_.ScannedObjectCount(), 7u);
  EXPECT_EQ(scanning_.ScannedFolderCount(), 3u);
  EXPECT_EQ(observer_.lastCounts, (std::pair<uint64_t, uint64_t>{7, 3}));
  // y.bin has the fingerprint but not a scanned type.
  ASSERT_EQ(observer_.detections.size(), 2u);
  EXPECT_EQ(observer_.detections[0].path, "C:\\S\\b.exe");
  EXPECT_EQ(observer_.detections[1].path, "C:\\S\\Sub\\z.com");
  EXPECT_EQ(observer_.detections[1].threatName, "Trojan.A");
}

TEST_F(ModScanningTest, AFolderWhoseNamePassesTheFilterIsFingerprintedLikeAFile) {
  AddFolder("C:\\S\\x.exe");
  AddFile("C:\\S\\tiny.txt", "abc");
  AddRecord("Kind.Nothing", kFingerprintNothing);
  scanning_.ScanFolder("C:\\S\\", observer_);
  ASSERT_EQ(observer_.detections.size(), 2u);
  EXPECT_EQ(observer_.detections[0].path, "C:\\S\\tiny.txt");
  EXPECT_EQ(observer_.detections[0].sizeText, "0 KB");
  EXPECT_EQ(observer_.detections[1].path, "C:\\S\\x.exe");
  EXPECT_EQ(observer_.detections[1].sizeText, "0 KB");
}

TEST_F(ModScanningTest, EveryMatchingRecordGivesItsOwnRowWithTheRowTexts) {
  AddFile("C:\\S\\setup.exe", std::string(1536, '\0') + fixture::ContentFF());
  AddFile("C:\\S\\b.exe", fixture::ContentFF());
  AddRecord("Worm.First", kFingerprintFF);
  AddRecord("Other.Thing", kFingerprintA);
  AddRecord("Worm.Second", kFingerprintFF);
  fake_.fakeSystem().SetNow({2024, 1, 15, 9, 5, 7});
  scanning_.ScanFolder("C:\\S", observer_);
  ASSERT_EQ(observer_.detections.size(), 2u);
  const Detection& first = observer_.detections[0];
  EXPECT_EQ(first.threatName, "Worm.First");
  EXPECT_EQ(first.recordIndex, 0u);
  EXPECT_EQ(observer_.detections[1].threatName, "Worm.Second");
  EXPECT_EQ(observer_.detections[1].recordIndex, 2u);
  EXPECT_EQ(first.path, "C:\\S\\b.exe");
  EXPECT_EQ(first.dateTime, "周一, 15/01/2024 09:05:07");
  EXPECT_EQ(first.sizeText, "22.46 KB");
  // setup.exe's samples fall on its leading zeros and the FF run alike: no match.
  EXPECT_EQ(scanning_.ScannedObjectCount(), 2u);
}

TEST_F(ModScanningTest, AnEmptyStoreMatchesNothingAndAMissingFolderFindsNothing) {
  AddFile("C:\\S\\a.exe", fixture::ContentA());
  scanning_.ScanFolder("C:\\S", observer_);
  EXPECT_TRUE(observer_.detections.empty());
  EXPECT_EQ(scanning_.ScannedObjectCount(), 1u);
  scanning_.ResetCounters();
  AddRecord("Trojan.A", kFingerprintA);
  scanning_.ScanFolder("C:\\Missing", observer_);
  EXPECT_EQ(scanning_.ScannedObjectCount(), 0u);
  EXPECT_EQ(scanning_.ScannedFolderCount(), 0u);
}

TEST_F(ModScanningTest, AStopDuringTheFolderPassTakesEffectWhenThatPassEnds) {
  for (const char* name : {"A", "B", "C"}) AddFile(std::string("C:\\S\\") + name + "\\f.exe", fixture::ContentA());
  AddFile("C:\\S\\root.exe", fixture::ContentA());
  AddRecord("Trojan.A", kFingerprintA);
  bool stopRequested = false;
  observer_.onYield = [&] { stopRequested = true; };
  observer_.stop = [&] { return stopRequested; };
  scanning_.ScanFolder("C:\\S", observer_);
  // The whole folder pass ran; the entry pass and the subfolders did not.
  EXPECT_EQ(scanning_.ScannedFolderCount(), 3u);
  EXPECT_EQ(scanning_.ScannedObjectCount(), 0u);
  EXPECT_TRUE(observer_.detections.empty());
}

TEST_F(ModScanningTest, AStopBetweenEntriesEndsTheWalkAndKeepsWhatWasFound) {
  AddFile("C:\\S\\1.exe", fixture::ContentA());
  AddFile("C:\\S\\2.exe", fixture::ContentA());
  AddFile("C:\\S\\3.exe", fixture::ContentA());
  AddFile("C:\\S\\Sub\\4.exe", fixture::ContentA());
  AddRecord("Trojan.A", kFingerprintA);
  observer_.stop = [&] { return observer_.detections.size() == 2; };
  scanning_.ScanFolder("C:\\S", observer_);
  EXPECT_EQ(observer_.detections.size(), 2u);
  EXPECT_EQ(observer_.entries.size(), 2u);
}

TEST_F(ModScanningTest, CountersResetDuringAWalkCountOnFromZero) {
  for (int i = 0; i < 5; ++i) AddFile("C:\\S\\f" + std::to_string(i) + ".txt", "x");
  observer_.onEntry = [&](std::string_view path) {
    if (path == "C:\\S\\f2.txt") scanning_.ResetCounters();
  };
  scanning_.ScanFolder("C:\\S", observer_);
  EXPECT_EQ(scanning_.ScannedObjectCount(), 2u);
}

TEST_F(ModScanningTest, LinksAreEntriesNeverEntered) {
  AddFile("C:\\S\\a.exe", fixture::ContentA());
  ASSERT_TRUE(fake_.fakeFiles().AddLink("C:\\S\\loop", "C:\\S").ok());
  AddFolder("C:\\S\\Sub");
  ASSERT_TRUE(fake_.fakeFiles().AddLink("C:\\S\\Sub\\back.lnk", "C:\\").ok());
  AddRecord("Trojan.A", kFingerprintA);
  scanning_.ScanFolder("C:\\S", observer_);
  EXPECT_EQ(scanning_.ScannedFolderCount(), 1u);  // Sub only
  EXPECT_EQ(scanning_.ScannedObjectCount(), 4u);  // a.exe, loop, Sub, Sub\back.lnk
  EXPECT_EQ(observer_.detections.size(), 1u);
}

// Several paths given to one run (the command line's PATHs): whatever reaches a folder
// or file a second time, it is looked at once.
TEST_F(ModScanningTest, OverlappingPathsOfOneRunAreLookedAtOnce) {
  AddFile("C:\\S\\b.exe", fixture::ContentA());
  AddFile("C:\\S\\a.txt", "short");
  AddFile("C:\\S\\Sub\\z.com", fixture::ContentA());
  AddFile("C:\\S\\Sub\\Deeper\\y.bin", fixture::ContentA());
  ASSERT_TRUE(fake_.fakeFiles().AddLink("C:\\ToSub", "C:\\S\\Sub").ok());
  AddRecord("Trojan.A", kFingerprintA);
  struct Case {
    std::vector<std::string> paths;
    Overlap overlap;
    uint64_t objects;
    uint64_t folders;
    std::vector<std::string> detections;
  };
  const std::vector<std::string> whole = {"C:\\S\\b.exe", "C:\\S\\Sub\\z.com"};
  const Case cases[] = {
      // The tree alone: b.exe, a.txt, Sub, Sub\z.com, Sub\Deeper and Deeper\y.bin.
      {{"C:\\S"}, Overlap::LookOnce, 6, 2, whole},
      {{"C:\\S", "C:\\S"}, Overlap::LookOnce, 6, 2, whole},
      {{"C:\\S", "C:\\s\\"}, Overlap::LookOnce, 6, 2, whole},
      {{"C:\\S", "C:\\S\\Sub"}, Overlap::LookOnce, 6, 2, whole},
      {{"C:\\S\\Sub", "C:\\S"}, Overlap::LookOnce, 6, 2, {"C:\\S\\Sub\\z.com", "C:\\S\\b.exe"}},
      {{"C:\\S", "C:\\ToSub"}, Overlap::LookOnce, 6, 2, whole},
      {{"C:\\S", "C:\\S\\Sub\\z.com"}, Overlap::LookOnce, 6, 2, whole},
      {{"C:\\S", "C:\\S\\a.txt", "C:\\S\\A.TXT"}, Overlap::LookOnce, 6, 2, whole},
      {{"C:\\S\\Sub\\z.com", "C:\\S"}, Overlap::LookOnce, 6, 2, {"C:\\S\\Sub\\z.com", "C:\\S\\b.exe"}},
      {{"C:\\s\\SUB\\Z.COM", "C:\\S"}, Overlap::LookOnce, 6, 2, {"C:\\s\\SUB\\Z.COM", "C:\\S\\b.exe"}},
      {{"C:\\S\\b.exe", "C:\\S\\b.exe", "C:\\S\\B.EXE"}, Overlap::LookOnce, 1, 0, {"C:\\S\\b.exe"}},
      // y.bin is counted by the walk but fingerprinted only when named, never counted twice.
      {{"C:\\S", "C:\\S\\Sub\\Deeper\\y.bin"},
       Overlap::LookOnce,
       6,
       2,
       {"C:\\S\\b.exe", "C:\\S\\Sub\\z.com", "C:\\S\\Sub\\Deeper\\y.bin"}},
      {{"C:\\S\\Sub\\Deeper\\y.bin", "C:\\S"},
       Overlap::LookOnce,
       6,
       2,
       {"C:\\S\\Sub\\Deeper\\y.bin", "C:\\S\\b.exe", "C:\\S\\Sub\\z.com"}},
      // The scan panel's scans each look at everything again.
      {{"C:\\S", "C:\\S"},
       Overlap::ScanAgain,
       12,
       4,
       {"C:\\S\\b.exe", "C:\\S\\Sub\\z.com", "C:\\S\\b.exe", "C:\\S\\Sub\\z.com"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.paths));
    ModScanning run(fake_, store_, c.overlap);
    fixture::RecordingObserver observer;
    // As the command line does: the files among the paths are known before any walk.
    for (const std::string& path : c.paths) {
      if (!fake_.files().IsDirectory(path)) run.ExpectFile(path);
    }
    for (const std::string& path : c.paths) {
      if (fake_.files().IsDirectory(path))
        run.ScanFolder(path, observer);
      else
        run.ScanFile(path, observer);
    }
    EXPECT_EQ(run.ScannedObjectCount(), c.objects);
    EXPECT_EQ(run.ScannedFolderCount(), c.folders);
    std::vector<std::string> found;
    for (const Detection& detection : observer.detections) found.push_back(detection.path);
    EXPECT_EQ(found, c.detections);
    EXPECT_TRUE(observer.unreadable.empty()) << ::testing::PrintToString(observer.unreadable);
  }
}

TEST_F(ModScanningTest, AFileFoundOrNamedStaysLookedAtAfterItIsGone) {
  AddFile("C:\\S\\b.exe", fixture::ContentA());
  AddFile("C:\\S\\clean.exe", "clean");
  AddFile("C:\\T\\named.txt", "clean too");
  AddRecord("Trojan.A", kFingerprintA);
  for (const Overlap overlap : {Overlap::LookOnce, Overlap::ScanAgain}) {
    ModScanning run(fake_, store_, overlap);
    fixture::RecordingObserver observer;
    run.ScanFolder("C:\\S", observer);
    run.ScanFile("C:\\T\\named.txt", observer);
    const bool once = overlap == Overlap::LookOnce;
    // Found, then moved away (as into quarantine): looked at, under any spelling.
    ASSERT_TRUE(fake_.fakeFiles().Delete("C:\\S\\b.exe").ok());
    EXPECT_EQ(run.WasLookedAt("C:\\S\\b.exe"), once);
    EXPECT_EQ(run.WasLookedAt("C:\\s\\B.EXE"), once);
    EXPECT_EQ(run.WasLookedAt("C:\\T\\named.txt"), once);
    // Neither found nor named, or never there: not known to be looked at.
    EXPECT_FALSE(run.WasLookedAt("C:\\S\\clean.exe"));
    EXPECT_FALSE(run.WasLookedAt("C:\\S\\typo.exe"));
    EXPECT_FALSE(run.WasLookedAt("C:\\Missing\\b.exe"));
    AddFile("C:\\S\\b.exe", fixture::ContentA());
  }
}

// A file named after a folder that holds it, but made only after that folder's walk
// passed: the walk never looked at it, so naming it scans it in full.
TEST_F(ModScanningTest, AFileMadeAfterItsFolderWasWalkedIsScannedWhenNamed) {
  AddFile("C:\\S\\old.txt", "clean");
  AddRecord("Trojan.A", kFingerprintA);
  ModScanning run(fake_, store_, Overlap::LookOnce);
  fixture::RecordingObserver observer;
  run.ExpectFile("C:\\S\\late.exe");
  run.ExpectFile("C:\\S\\old.txt");
  run.ScanFolder("C:\\S", observer);
  AddFile("C:\\S\\late.exe", fixture::ContentA());
  run.ScanFile("C:\\S\\late.exe", observer);
  run.ScanFile("C:\\S\\old.txt", observer);
  EXPECT_EQ(run.ScannedObjectCount(), 2u);
  ASSERT_EQ(observer.detections.size(), 1u);
  EXPECT_EQ(observer.detections[0].path, "C:\\S\\late.exe");
}

TEST_F(ModScanningTest, FilesThatChangeUnderTheWalkAreComparedAsTheyAreThen) {
  AddFile("C:\\S\\gone.exe", fixture::ContentA());
  AddFile("C:\\S\\locked.exe", fixture::ContentA());
  AddFile("C:\\S\\present.exe", fixture::ContentA());
  AddRecord("Kind.Nothing", kFingerprintNothing);
  AddRecord("Trojan.A", kFingerprintA);
  ASSERT_TRUE(fake_.fakeFiles().Lock("C:\\S\\locked.exe").ok());
  observer_.onEntry = [&](std::string_view path) {
    if (path == "C:\\S\\gone.exe") {
      ASSERT_TRUE(fake_.files().Delete(path).ok());
    }
  };
  scanning_.ScanFolder("C:\\S", observer_);
  ASSERT_EQ(observer_.detections.size(), 3u);
  EXPECT_EQ(observer_.detections[0].path, "C:\\S\\gone.exe");
  EXPECT_EQ(observer_.detections[0].threatName, "Kind.Nothing");
  EXPECT_EQ(observer_.detections[0].sizeText, "0 KB");
  EXPECT_EQ(observer_.detections[1].path, "C:\\S\\locked.exe");
  EXPECT_EQ(observer_.detections[1].threatName, "Kind.Nothing");
  EXPECT_EQ(observer_.detections[2].threatName, "Trojan.A");
}

TEST_F(ModScanningTest, FoldersAndFilesThatCannotBeReadAreToldToTheObserver) {
  AddFile("C:\\S\\Held\\inside.exe", fixture::ContentA());
  AddFile("C:\\S\\locked.exe", fixture::ContentA());
  AddFile("C:\\S\\Sub\\found.exe", fixture::ContentA());
  AddRecord("Trojan.A", kFingerprintA);
  ASSERT_TRUE(fake_.fakeFiles().Lock("C:\\S\\Held").ok());
  ASSERT_TRUE(fake_.fakeFiles().Lock("C:\\S\\locked.exe").ok());
  scanning_.ScanFolder("C:\\S", observer_);
  EXPECT_EQ(observer_.unreadable, (std::vector<std::string>{"C:\\S\\locked.exe: 70", "C:\\S\\Held: 70"}));
  // The walk goes on past both; the held folder still counts as a folder.
  ASSERT_EQ(observer_.detections.size(), 1u);
  EXPECT_EQ(observer_.detections[0].path, "C:\\S\\Sub\\found.exe");
  EXPECT_EQ(scanning_.ScannedFolderCount(), 2u);

  fixture::RecordingObserver missing;
  scanning_.ScanFolder("C:\\Nowhere", missing);
  EXPECT_EQ(missing.unreadable, (std::vector<std::string>{"C:\\Nowhere: 76"}));
}

// The walk keeps only the deepest folders open and finds the others again on its way
// up, each checked to be the folder it walked. A folder moved away is followed (its
// handle goes with it); a folder replaced by another of the same name is told as
// unreadable, and nothing of the replacement is walked.
TEST_F(ModScanningTest, ADeepWalkFindsItsFoldersAgainOrSaysWhichItLost) {
  std::string path = "C:\\S";
  std::vector<std::string> levels = {path};
  for (int depth = 1; depth <= 120; ++depth) {
    path += "\\d";
    levels.push_back(path);
    AddFile(path + "\\zz\\level" + std::to_string(depth) + ".exe", fixture::ContentA());
  }
  AddFolder("C:\\Other");
  AddRecord("Trojan.A", kFingerprintA);
  observer_.onEntry = [&](std::string_view entry) {
    if (entry != path + "\\zz\\level120.exe") return;
    // Level 40 moves out of the tree; level 30 is replaced by an empty folder.
    ASSERT_TRUE(fake_.files().Rename(levels[40], "C:\\Other\\d").ok());
    ASSERT_TRUE(fake_.files().Rename(levels[30], levels[29] + "\\gone").ok());
    AddFolder(levels[30]);
  };
  scanning_.ScanFolder("C:\\S", observer_);
  EXPECT_EQ(observer_.unreadable, (std::vector<std::string>{levels[30] + ": 76"}));
  // Every level's zz is walked on the way up (under the names the walk went by) but
  // those of levels 30 to 39, which went with the replaced folder.
  std::vector<std::string> found;
  for (const Detection& detection : observer_.detections) found.push_back(detection.path);
  std::vector<std::string> expected;
  for (int depth = 120; depth >= 1; --depth) {
    if (depth >= 30 && depth < 40) continue;
    expected.push_back(levels[depth] + "\\zz\\level" + std::to_string(depth) + ".exe");
  }
  EXPECT_EQ(found, expected);
}

TEST_F(ModScanningTest, NamesOutsideCodePage936AreScannedAndReportedAsTheyAre) {
  AddFile("C:\\S\\한국어\\😀 악성.exe", fixture::ContentA());
  AddRecord("Trojan.A", kFingerprintA);
  scanning_.ScanFolder("C:\\S", observer_);
  ASSERT_EQ(observer_.detections.size(), 1u);
  EXPECT_EQ(observer_.detections[0].path, "C:\\S\\한국어\\😀 악성.exe");
}

TEST_F(ModScanningTest, YieldsAfterEveryEntryOfBothPassesAndEverySubfolder) {
  AddFile("C:\\S\\a.txt", "x");
  AddFile("C:\\S\\Sub\\b.txt", "x");
  scanning_.ScanFolder("C:\\S", observer_);
  // Root: 2 entries × 2 passes + 1 after Sub; Sub: 1 entry × 2 passes.
  EXPECT_EQ(observer_.yields, 7);
}

#ifndef _WIN32
// A walk that recursed would need stack in proportion to the depth; this one runs a
// 2,000-deep tree on a 256 KiB stack.
TEST_F(ModScanningTest, ADeepTreeNeedsNoDeepStack) {
  std::string path = "C:\\S";
  for (int i = 0; i < 2000; ++i) path += "\\d";
  AddFile(path + "\\bottom.exe", fixture::ContentA());
  AddRecord("Trojan.A", kFingerprintA);
  struct Job {
    ModScanningTest* test;
  } job{this};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 256 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* arg) -> void* {
                  auto* self = static_cast<Job*>(arg)->test;
                  self->scanning_.ScanFolder("C:\\S", self->observer_);
                  return nullptr;
                },
                &job),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(scanning_.ScannedFolderCount(), 2000u);
  ASSERT_EQ(observer_.detections.size(), 1u);
  EXPECT_EQ(observer_.detections[0].path, path + "\\bottom.exe");
}
#endif

}  // namespace
}  // namespace scanner
