// The scan engine on real Windows files (under Wine in our runs): paths far longer
// than the classic limit, and a folder another program holds without sharing.
#include <filesystem>
#include <span>

#include <gtest/gtest.h>

#include "../ScanFixture.h"
#include "support/TempFolder.h"

#include <windows.h>

namespace scanner {
namespace {

class ScanWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_ = platform::CreateNativePlatform();
    store_ = std::make_unique<signatures::ModSignature>(platform_->files(), platform_->system(),
                                                        folder_ / "Signature.ZEQGuard");
    ASSERT_TRUE(store_->AppendSignature("Trojan.A", "", fixture::kFingerprintA).ok());
  }
  platform::Files& files() { return platform_->files(); }

  testing_support::TempFolder folder_;
  std::unique_ptr<platform::Platform> platform_;
  std::unique_ptr<signatures::ModSignature> store_;
  fixture::RecordingObserver observer_;
};

// Past MAX_PATH several times over: a walk by path would lose what lies below it.
TEST_F(ScanWin32Test, AFileFarBelowTheClassicPathLimitIsFound) {
  std::string path = folder_ / "scan";
  ASSERT_TRUE(files().CreateFolder(path).ok());
  for (int level = 0; level < 16; ++level) {
    path += "\\" + std::string(60, static_cast<char>('a' + level));
    ASSERT_TRUE(files().CreateFolder(path).ok()) << level;
  }
  const std::string file = path + "\\deep.exe";
  ASSERT_GT(file.size(), 900u);
  const std::string content = fixture::ContentA();
  ASSERT_TRUE(files()
                  .WriteAllAtomic(
                      file, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(content.data()), content.size()))
                  .ok());
  ModScanning scanning(*platform_, *store_);
  scanning.ScanFolder(folder_ / "scan", observer_);
  EXPECT_TRUE(observer_.unreadable.empty());
  EXPECT_EQ(scanning.ScannedFolderCount(), 16u);
  ASSERT_EQ(observer_.detections.size(), 1u);
  EXPECT_EQ(observer_.detections[0].path, file);
  EXPECT_EQ(observer_.detections[0].sizeText, "22.46 KB");
}

// Held open with no sharing at all: the walk says so and goes on.
TEST_F(ScanWin32Test, AFolderHeldWithoutSharingIsToldAndPassed) {
  const std::string scan = folder_ / "scan";
  ASSERT_TRUE(files().CreateFolder(scan).ok());
  ASSERT_TRUE(files().CreateFolder(scan + "\\held").ok());
  const std::string content = fixture::ContentA();
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  ASSERT_TRUE(files().WriteAllAtomic(scan + "\\found.exe", bytes).ok());
  const std::wstring held = std::filesystem::u8path(scan + "\\held").wstring();
  HANDLE holder =
      CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  ModScanning scanning(*platform_, *store_);
  scanning.ScanFolder(scan, observer_);
  CloseHandle(holder);
  ASSERT_EQ(observer_.detections.size(), 1u);
  EXPECT_EQ(observer_.unreadable, (std::vector<std::string>{scan + "\\held: 70"}));
}

}  // namespace
}  // namespace scanner
