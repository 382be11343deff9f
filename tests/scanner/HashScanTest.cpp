// The walk with a hash store: a regular file whose size an entry has is read and
// looked up whatever its name; no other file is opened for it; links are not hashed.
#include <gtest/gtest.h>

#include "ScanFixture.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/HashStoreFile.h"

namespace scanner {
namespace {

using platform::DigestKind;

// Scans a fake machine with a hash store attached and compares what the observer was told. A test
// lays out files, has UseHashes turn contents into digests and fill the store, and then scans;
// Found reduces each detection to a line saying whether a hash or a fingerprint matched. The
// scanner holds a pointer to the store from construction on, so the store may be filled later, but
// before the scan.
std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class HashScanTest : public ::testing::Test, protected fixture::ScanFixture {
 protected:
  HashScanTest() { scanning_.UseHashes(&hashes_); }

  // Entries: the digest of `content` of `kind`, of its size or (anySize) of any size.
  struct Listed {
    std::string content;
    DigestKind kind;
    bool anySize;
    std::string name;
  };
  void UseHashes(const std::vector<Listed>& listed) {
    std::vector<signatures::HashEntry> entries;
    for (const Listed& entry : listed) {
      std::optional<uint64_t> size;
      // Left unset, the size means that the entry applies to files of any length.
      if (!entry.anySize) size = entry.content.size();
      entries.push_back({*platform::DigestOf(entry.kind, BytesOf(entry.content)), size, entry.name});
    }
    // The entries go through the encoded form and are adopted from it, so a scan here also depends
    // on encoding and reading back agreeing.
    ASSERT_TRUE(hashes_.Adopt(signatures::ViewOfBytes(signatures::EncodeHashStore(entries).value())).ok());
  }
  std::vector<std::string> Found() const {
    std::vector<std::string> found;
    for (const Detection& detection : observer_.detections) {
      found.push_back(detection.path + " " + detection.threatName + (detection.digest ? " by hash" : " by print"));
    }
    return found;
  }

  const std::string photo_ = std::string(3000, 'p');
  signatures::HashStore hashes_;
  fixture::RecordingObserver observer_;
  // Declared after the hash store it points to, so it is destroyed first; the fake machine and
  // signature store come from the base class and are built before it.
  ModScanning scanning_{fake_, store_};
};

TEST_F(HashScanTest, AFileOfAListedSizeIsFoundWhateverItsNameAndNoOtherFileIsOpened) {
  AddFile("C:\\S\\photo.jpg", photo_);
  // Has the listed size but other content, so it is read and its digest matches nothing.
  AddFile("C:\\S\\same-size.bin", std::string(3000, 'q'));
  AddFile("C:\\S\\Sub\\copy.dat", photo_);
  ASSERT_TRUE(fake_.fakeFiles().AddLink("C:\\S\\link.jpg", "C:\\S\\photo.jpg").ok());
  // Locked files: one of a size no entry has is never opened, so never told.
  AddFile("C:\\S\\locked-other-size.dat", std::string(4000, 'x'));
  AddFile("C:\\S\\locked-listed-size.dat", std::string(3000, 'x'));
  ASSERT_TRUE(fake_.fakeFiles().Lock("C:\\S\\locked-other-size.dat").ok());
  ASSERT_TRUE(fake_.fakeFiles().Lock("C:\\S\\locked-listed-size.dat").ok());
  UseHashes({{photo_, DigestKind::Sha256, false, "Hash.Photo"}});
  scanning_.ScanFolder("C:\\S", observer_);

  EXPECT_EQ(Found(), (std::vector<std::string>{"C:\\S\\photo.jpg Hash.Photo by hash",
                                               "C:\\S\\Sub\\copy.dat Hash.Photo by hash"}));
  // Both locked files would fail to open, but only the one of 3000 bytes has a listed size. The
  // absence of the 4000-byte one shows that it was not tried.
  EXPECT_EQ(observer_.unreadable, (std::vector<std::string>{"C:\\S\\locked-listed-size.dat: 70"}));
  const Detection& first = observer_.detections[0];
  EXPECT_EQ(first.digest, *platform::DigestOf(DigestKind::Sha256, BytesOf(photo_)));
  EXPECT_TRUE(first.fingerprint.empty());
  // 3000 × 100 / 1024 is 292.97, rounded to 293 hundredths.
  EXPECT_EQ(first.sizeText, "2.93 KB");
  EXPECT_EQ(first.root, "C:\\S");
  // Six entries in the top folder, counting the link and Sub itself, and one inside Sub.
  EXPECT_EQ(scanning_.ScannedObjectCount(), 7u) << "hashing changes no count";
}

TEST_F(HashScanTest, AnEntryOfAnySizeMakesEveryFileACandidateAndBothKindsOfMatchAreReported) {
  AddFile("C:\\S\\tool.exe", fixture::ContentA());
  AddFile("C:\\S\\other.bin", std::string(10, 'o'));
  AddFile("C:\\S\\locked.dat", std::string(4000, 'x'));
  ASSERT_TRUE(fake_.fakeFiles().Lock("C:\\S\\locked.dat").ok());
  AddRecord("Trojan.A", fixture::kFingerprintA);
  // The any-size entry makes the 4000-byte locked file a candidate too, which is why it is told as
  // unreadable below although no entry has its size.
  UseHashes({{fixture::ContentA(), DigestKind::Sha1, true, "Hash.Any"},
             {std::string(10, 'o'), DigestKind::Md5, false, "Hash.Small"}});
  scanning_.ScanFolder("C:\\S", observer_);

  // For tool.exe both matches are reported, the fingerprint before the hash. No signature record
  // was added for other.bin, so it appears by hash alone.
  EXPECT_EQ(Found(),
            (std::vector<std::string>{"C:\\S\\other.bin Hash.Small by hash", "C:\\S\\tool.exe Trojan.A by print",
                                      "C:\\S\\tool.exe Hash.Any by hash"}));
  EXPECT_EQ(observer_.detections[1].fingerprint, fixture::kFingerprintA) << "fingerprinted from the read hashed";
  EXPECT_EQ(observer_.unreadable, (std::vector<std::string>{"C:\\S\\locked.dat: 70"}));
}

TEST_F(HashScanTest, AFileNamedByTheUserIsHashedToo) {
  AddFile("C:\\S\\photo.jpg", photo_);
  // The signature store stays empty in this test, so the detection can only come from the hash.
  UseHashes({{photo_, DigestKind::Md5, false, "Hash.Photo"}});
  scanning_.ScanFile("C:\\S\\photo.jpg", observer_);
  EXPECT_EQ(Found(), (std::vector<std::string>{"C:\\S\\photo.jpg Hash.Photo by hash"}));
}

}  // namespace
}  // namespace scanner
