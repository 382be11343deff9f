// The committed demo signature database lists the Kestrix test files, and the test
// files are what they say they are.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "scanner/engine/ModScanning.h"
#include "scanner/engine/TestFiles.h"
#include "signatures/engine/Fingerprint.h"
#include "signatures/engine/ModSignature.h"

namespace scanner {
namespace {

// Ties the signature database on disk to the test files built into the scanner. The first test
// loads the database through the native platform and looks up each file's head fingerprint,
// expecting a record with the same threat name. The second needs no database: it checks the files'
// type, length and text, and that no two share a fingerprint, since a lookup could not tell such
// files apart.
std::string DemoDatabasePath() {
  std::string path = KESTRIX_SOURCE_DIR "/data/Signature.ZEQGuard";
#ifdef _WIN32
  // Under Wine the Linux root is drive Z:.
  for (char& ch : path) ch = ch == '/' ? '\\' : ch;
  // With the slashes already turned, a source path such as /src/data ends up as Z:\src\data.
  path = "Z:" + path;
#endif
  return path;
}

TEST(DemoDatabaseTest, ListsEveryTestFileUnderItsThreatName) {
  auto platform = platform::CreateNativePlatform();
  // The store works with the platform's files and system, so the platform is declared first and is
  // destroyed after it.
  signatures::ModSignature store(platform->files(), platform->system(), DemoDatabasePath());
  ASSERT_TRUE(store.LoadSignatures().ok()) << DemoDatabasePath();
  const auto files = KestrixTestFiles();
  // With an empty list the loop below would check nothing and the test would still pass.
  ASSERT_FALSE(files.empty());
  for (const TestFile& file : files) {
    const std::string fingerprint = signatures::FingerprintOfHead(file.content);
    const signatures::SignatureRecord* record = store.FirstMatch(fingerprint);
    ASSERT_NE(record, nullptr) << file.fileName << " " << fingerprint
                               << ": run data/make-demo-signatures.sh after changing the test files";
    EXPECT_EQ(record->ThreatName, file.threatName);
  }
}

TEST(DemoDatabaseTest, TestFilesAreScannedTypesLongerThanTheSampledSpanAndDistinct) {
  const auto files = KestrixTestFiles();
  std::vector<std::string> fingerprints;
  for (const TestFile& file : files) {
    EXPECT_TRUE(IsScannedType(file.fileName)) << file.fileName;
    // Strictly greater: a file exactly as long as the span fails.
    EXPECT_GT(file.content.size(), signatures::kFingerprintSpan);
    const std::string text(file.content.begin(), file.content.end());
    EXPECT_NE(text.find("harmless"), std::string::npos);
    // Plain text: no NUL and no control characters but line breaks.
    for (uint8_t byte : file.content) ASSERT_TRUE(byte >= 0x20 || byte == '\r' || byte == '\n') << file.fileName;
    fingerprints.push_back(signatures::FingerprintOfHead(file.content));
  }
  // adjacent_find compares neighbours only, so equal fingerprints must first be brought together
  // by sorting.
  std::sort(fingerprints.begin(), fingerprints.end());
  EXPECT_EQ(std::adjacent_find(fingerprints.begin(), fingerprints.end()), fingerprints.end());
  EXPECT_EQ(std::find(fingerprints.begin(), fingerprints.end(), "17FFF7AB"), fingerprints.end());
}

}  // namespace
}  // namespace scanner
