// File fingerprints over real files.
#include "signatures/engine/Fingerprint.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "signatures/engine/ClsCrc.h"
#include "support/TempFolder.h"

namespace {

using signatures::GetFileFingerprint;

// GetFileFingerprint gives this same text for an empty file, a file of 511 bytes, a missing path
// and a folder, so the value alone cannot tell a short file from one that could not be read.
constexpr const char* kZeroFingerprint = "17FFF7AB";

// GoogleTest builds a new fixture for each test, so each starts with an empty folder of its own
// and may reuse file names.
class FingerprintTest : public ::testing::Test {
 protected:
  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  testing_support::TempFolder folder_;
  std::string Fingerprint(const std::string& name) { return GetFileFingerprint(platform_->files(), folder_ / name); }
};

TEST_F(FingerprintTest, WorkedValues) {
  folder_.Write("a.bin", std::vector<uint8_t>(23000, 'A'));
  EXPECT_EQ(Fingerprint("a.bin"), "260EC047");
  folder_.Write("ff.bin", std::vector<uint8_t>(30000, 0xFF));
  EXPECT_EQ(Fingerprint("ff.bin"), "65459D3C");
}

// The first sample is byte 512 counted from 1, so 511 bytes are one too few. The filler 0x7F is
// not zero: had any of it been sampled, the result would differ from the empty file's.
TEST_F(FingerprintTest, ShortMissingAndUnreadableGetTheZeroFingerprint) {
  folder_.Write("empty", std::vector<uint8_t>{});
  folder_.Write("short", std::vector<uint8_t>(511, 0x7F));
  std::filesystem::create_directory(std::filesystem::u8path(folder_ / "folder"));
  for (const char* name : {"empty", "short", "missing", "folder"}) {
    EXPECT_EQ(Fingerprint(name), kZeroFingerprint) << name;
  }
}

// ReadFileFingerprint keeps apart what GetFileFingerprint merges: a file that is merely short
// still has the zero fingerprint, while a missing path, a folder or an empty path gives no value
// at all.
TEST_F(FingerprintTest, OnlyAReadableFileHasAFingerprintToMatch) {
  folder_.Write("empty", std::vector<uint8_t>{});
  folder_.Write("short", std::vector<uint8_t>(511, 0x7F));
  std::filesystem::create_directory(std::filesystem::u8path(folder_ / "folder"));
  const struct {
    std::string path;
    std::optional<std::string> fingerprint;
  } cases[] = {
      {folder_ / "empty", kZeroFingerprint},
      {folder_ / "short", kZeroFingerprint},
      {folder_ / "missing", std::nullopt},
      {folder_ / "folder", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(signatures::ReadFileFingerprint(platform_->files(), c.path), c.fingerprint) << c.path;
  }
}

TEST_F(FingerprintTest, SamplesExactlyTheFixedPositions) {
  // Exactly 512 bytes: the last byte is the first sample, the other 23 are 0.
  std::vector<uint8_t> bytes(512, 0);
  // Positions count from 1, so position 512 is index 511.
  bytes[511] = 200;
  folder_.Write("512", bytes);
  // The checksum is taken over the samples written in decimal and joined without separators: here
  // "200" and 23 zeros, 26 characters.
  std::string sample = "200";
  for (int i = 0; i < 23; ++i) sample += "0";
  EXPECT_EQ(Fingerprint("512"), signatures::SharedCrc().StringChecksum(sample));

  // Bytes outside the positions never matter; the byte at each position does.
  std::vector<uint8_t> big(40000);
  // The step of 7 makes neighbouring bytes differ, so reading one place too early or too late
  // would change the result.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + 3);
  folder_.Write("big", big);
  const std::string reference = Fingerprint("big");
  std::vector<uint8_t> changed = big;
  for (size_t i = 0; i < changed.size(); ++i) {
    bool sampled = false;
    for (uint32_t p : signatures::kSamplePositions) sampled |= (i == p - 1);
    // XOR with a value other than zero changes every byte it touches, so each unsampled byte
    // really differs from the reference file.
    if (!sampled) changed[i] ^= 0x5A;
  }
  folder_.Write("changed", changed);
  EXPECT_EQ(Fingerprint("changed"), reference);
  // Flipping the lowest bit is the smallest change a sample can have; at index 511 the byte goes
  // from 252 to 253.
  for (uint32_t p : {512u, 12288u, 23000u}) {
    std::vector<uint8_t> one = big;
    one[p - 1] ^= 1;
    folder_.Write("one", one);
    EXPECT_NE(Fingerprint("one"), reference) << p;
  }
}

// At 15000 bytes some positions, such as 512, lie inside the file and others, such as 23000, past
// its end, so both forms must also treat missing samples alike.
TEST_F(FingerprintTest, AgreesWithTheHeadOnlyForm) {
  std::vector<uint8_t> bytes(15000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 251);
  folder_.Write("f", bytes);
  EXPECT_EQ(Fingerprint("f"), signatures::FingerprintOfHead(bytes));
}

}  // namespace
