// The scan engine on real Linux files: links and link loops, FIFOs, hidden,
// read-only and unreadable files, and names outside code page 936.
#include <algorithm>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "../ScanFixture.h"
#include "support/TempFolder.h"

namespace scanner {
namespace {

// Runs the scan engine through the native platform on a real temporary folder. SetUp builds a
// signature store with one record, the fingerprint of the content that Write puts in every file,
// so a file that is read and passes the name filter is reported as Trojan.A. Each test lays out
// files under "scan", scans that folder with the recording observer and compares the sorted
// detections with the expected paths.
class ScanPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = platform::CreateNativePlatform();
    // The signature file lies beside "scan", not in it, so it never adds to the object counts.
    store_ = std::make_unique<signatures::ModSignature>(platform_->files(), platform_->system(),
                                                        folder_ / "Signature.ZEQGuard");
    ASSERT_TRUE(store_->AppendSignature("Trojan.A", "", fixture::kFingerprintA).ok());
    ::mkdir((folder_ / "scan").c_str(), 0777);
  }
  std::string Scan() { return folder_ / "scan"; }
  void Write(const std::string& relative) { folder_.Write("scan/" + relative, fixture::ContentA()); }
  std::vector<std::string> DetectedPaths() {
    std::vector<std::string> paths;
    for (const Detection& detection : observer_.detections) paths.push_back(detection.path);
    // The order in which a directory lists its entries is not fixed, so paths are sorted before
    // they are compared.
    std::sort(paths.begin(), paths.end());
    return paths;
  }

  // Members are destroyed in reverse order: the store goes before the platform whose files it was
  // built on, and the folder goes last.
  testing_support::TempFolder folder_;
  std::unique_ptr<platform::Platform> platform_;
  std::unique_ptr<signatures::ModSignature> store_;
  fixture::RecordingObserver observer_;
};

TEST_F(ScanPosixTest, LinkLoopsEndAndLinksAreCountedAsEntries) {
  ::mkdir((Scan() + "/sub").c_str(), 0777);
  Write("sub/real.exe");
  ASSERT_EQ(::symlink("..", (Scan() + "/sub/up").c_str()), 0);
  ASSERT_EQ(::symlink(Scan().c_str(), (Scan() + "/self").c_str()), 0);
  // A link whose name passes the filter is fingerprinted through its target.
  ASSERT_EQ(::symlink((Scan() + "/sub/real.exe").c_str(), (Scan() + "/alias.exe").c_str()), 0);
  ModScanning scanning(*platform_, *store_);
  scanning.ScanFolder(Scan(), observer_);
  EXPECT_EQ(scanning.ScannedFolderCount(), 1u);
  // The five objects are sub, sub/real.exe, sub/up, self and alias.exe. Only sub counts as a
  // folder: the scan root is left out, and so are the two links that point to folders.
  EXPECT_EQ(scanning.ScannedObjectCount(), 5u);
  EXPECT_EQ(DetectedPaths(), (std::vector<std::string>{Scan() + "/alias.exe", Scan() + "/sub/real.exe"}));
}

TEST_F(ScanPosixTest, HiddenReadOnlyAndForeignNamedFilesAreFound) {
  Write(".hidden.exe");
  Write("readonly.com");
  ASSERT_EQ(::chmod((Scan() + "/readonly.com").c_str(), 0444), 0);
  Write("한국어 😀.scr");
  ModScanning scanning(*platform_, *store_);
  // The slash at the end must not show up doubled in the reported paths.
  scanning.ScanFolder(Scan() + "/", observer_);
  EXPECT_EQ(DetectedPaths(),
            (std::vector<std::string>{Scan() + "/.hidden.exe", Scan() + "/readonly.com", Scan() + "/한국어 😀.scr"}));
}

TEST_F(ScanPosixTest, AFifoAndAnUnreadableFileAreComparedAsUnreadable) {
  ASSERT_EQ(::mkfifo((Scan() + "/pipe.exe").c_str(), 0666), 0);
  Write("secret.exe");
  ASSERT_EQ(::chmod((Scan() + "/secret.exe").c_str(), 0), 0);
  // Without this record a file that can't be read would match nothing, and neither file would be
  // detected.
  ASSERT_TRUE(store_->AppendSignature("Kind.Nothing", "", fixture::kFingerprintNothing).ok());
  ModScanning scanning(*platform_, *store_);
  scanning.ScanFolder(Scan(), observer_);
  // The FIFO is never opened for a read that would wait. Root reads the secret anyway.
  std::vector<std::string> expected = {"Kind.Nothing " + Scan() + "/pipe.exe"};
  // Mode 0 does not stop root, so under root the real content is fingerprinted and the other
  // record matches.
  expected.push_back((::geteuid() == 0 ? "Trojan.A " : "Kind.Nothing ") + Scan() + "/secret.exe");
  std::vector<std::string> found;
  for (const Detection& detection : observer_.detections) found.push_back(detection.threatName + " " + detection.path);
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace scanner
