// The contract of platform::Registry and the drive list, run against every
// implementation of this build (under Wine against Wine's real registry).
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ContractTarget.h"
#include "platform/Registry.h"

namespace platform::contract {
namespace {

// "中文值" and an emoji outside the basic plane, as UTF-16LE with the terminating NUL.
const std::vector<uint8_t> kChineseUtf16 = {0x2D, 0x4E, 0x87, 0x65, 0x3C, 0x50, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x00};
constexpr const char* kChinese = "中文值😀";

class RegistryContract : public ::testing::TestWithParam<TargetFactory> {
 protected:
  void SetUp() override {
    target_ = GetParam().make();
    static std::atomic<int> counter{0};
    // A key of this test alone in the user's hive, removed again in TearDown.
    base_ = "Software\\KestrixContract-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
            std::to_string(++counter);
  }
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) (void)registry().DeleteKey(Hive::CurrentUser, *it);
  }
  Registry& registry() { return target_->platform().registry(); }
  /// base_ + "\\" + relative, remembered for removal (parents before children).
  std::string Path(const std::string& relative = {}) {
    std::string path = base_;
    size_t start = 0;
    if (std::find(made_.begin(), made_.end(), path) == made_.end()) made_.push_back(path);
    while (start < relative.size()) {
      const size_t end = std::min(relative.find('\\', start), relative.size());
      path += "\\" + relative.substr(start, end - start);
      if (std::find(made_.begin(), made_.end(), path) == made_.end()) made_.push_back(path);
      start = end + 1;
    }
    return path;
  }
  std::unique_ptr<RegistryKey> Create(const std::string& path) {
    auto key = registry().CreateKey(Hive::CurrentUser, path);
    EXPECT_TRUE(key.ok()) << path << ": " << (key.ok() ? "" : key.error().text);
    return key ? std::move(*key) : nullptr;
  }

  std::unique_ptr<Target> target_;
  std::string base_;
  std::vector<std::string> made_;
};

TEST_P(RegistryContract, CreateKeyMakesEveryMissingKeyOfThePath) {
  const std::string deep = Path("a\\b\\c");
  ASSERT_EQ(ErrorOf(registry().OpenKey(Hive::CurrentUser, deep, KeyAccess::Read)), 53);
  ASSERT_NE(Create(deep), nullptr);
  for (const std::string& path : {Path("a"), Path("a\\b"), deep}) {
    EXPECT_TRUE(registry().OpenKey(Hive::CurrentUser, path, KeyAccess::Read).ok()) << path;
  }
  // Names compare without case, and a trailing separator names the same key.
  auto again = registry().OpenKey(Hive::CurrentUser, base_ + "\\A\\B\\C\\", KeyAccess::ReadWrite);
  ASSERT_TRUE(again.ok());
  ASSERT_TRUE((*again)->SetValue("Probe", DwordValue(7)).ok());
  auto key = registry().OpenKey(Hive::CurrentUser, deep, KeyAccess::Read);
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(DwordOf(*(*key)->QueryValue("PROBE")), 7u);
}

TEST_P(RegistryContract, TextsAreStoredAsUtf16WithTheirTerminatingNul) {
  auto key = Create(Path("texts"));
  ASSERT_NE(key, nullptr);
  struct Case {
    std::string name, text;
    std::vector<uint8_t> data;
  };
  const std::vector<Case> cases = {
      {"plain", "32", {'3', 0, '2', 0, 0, 0}},
      {"chinese", kChinese, kChineseUtf16},
      {"empty", "", {0, 0}},
      {"", "default value", {}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(key->SetValue(c.name, StringValue(c.text)).ok()) << c.name;
    auto read = key->QueryValue(c.name);
    ASSERT_TRUE(read.ok()) << c.name;
    EXPECT_EQ(read->type, regtype::String) << c.name;
    if (!c.data.empty()) {
      EXPECT_EQ(read->data, c.data) << c.name;
    }
    EXPECT_EQ(TextOf(*read), c.text) << c.name;
    EXPECT_EQ(DwordOf(*read), std::nullopt) << c.name;
  }
}

TEST_P(RegistryContract, NumbersAreFourBytesLeastSignificantFirst) {
  auto key = Create(Path("numbers"));
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->SetValue("n", DwordValue(0x12345678)).ok());
  auto read = key->QueryValue("n");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->type, regtype::Dword);
  EXPECT_EQ(read->data, (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
  ASSERT_TRUE(key->SetValue("n", StringValue("1")).ok());
  EXPECT_EQ(DwordOf(*key->QueryValue("n")), std::nullopt);
  ASSERT_TRUE(key->SetValue("b", RegistryValue{regtype::Binary, {1, 0, 0, 0}}).ok());
  EXPECT_EQ(DwordOf(*key->QueryValue("b")), std::nullopt);
}

TEST_P(RegistryContract, MissingKeysAndValuesAreNotFound) {
  auto key = Create(Path("present"));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(ErrorOf(key->QueryValue("absent")), 53);
  EXPECT_EQ(ErrorOf(key->DeleteValue("absent")), 53);
  EXPECT_EQ(ErrorOf(registry().OpenKey(Hive::CurrentUser, Path("missing"), KeyAccess::ReadWrite)), 53);
  EXPECT_EQ(ErrorOf(registry().DeleteKey(Hive::CurrentUser, Path("missing"))), 53);
  ASSERT_TRUE(key->SetValue("v", DwordValue(1)).ok());
  EXPECT_TRUE(key->DeleteValue("V").ok());
  EXPECT_EQ(ErrorOf(key->QueryValue("v")), 53);
}

TEST_P(RegistryContract, KeyOpenedForReadingRefusesChanges) {
  ASSERT_NE(Create(Path("readonly")), nullptr);
  auto key = registry().OpenKey(Hive::CurrentUser, Path("readonly"), KeyAccess::Read);
  ASSERT_TRUE(key.ok());
  EXPECT_EQ(ErrorOf((*key)->SetValue("v", DwordValue(1))), 70);
}

TEST_P(RegistryContract, KeyWithSubkeysIsNeverDeleted) {
  ASSERT_NE(Create(Path("parent\\child")), nullptr);
  EXPECT_EQ(ErrorOf(registry().DeleteKey(Hive::CurrentUser, Path("parent"))), 75);
  EXPECT_TRUE(registry().OpenKey(Hive::CurrentUser, Path("parent\\child"), KeyAccess::Read).ok());
  ASSERT_TRUE(registry().DeleteKey(Hive::CurrentUser, Path("parent\\child")).ok());
  ASSERT_TRUE(registry().DeleteKey(Hive::CurrentUser, Path("parent") + "\\").ok());
  EXPECT_EQ(ErrorOf(registry().OpenKey(Hive::CurrentUser, Path("parent"), KeyAccess::Read)), 53);
}

TEST_P(RegistryContract, DriveRootsJoinToPathsOnTheirDrives) {
  const std::vector<std::string> roots = target_->platform().files().DriveRoots();
  ASSERT_FALSE(roots.empty());
  const char sep = target_->platform().files().Separator();
  bool anyFolder = false;
  for (const std::string& root : roots) {
    EXPECT_FALSE(root.empty());
    if (sep == '\\') {
      EXPECT_EQ(root.back(), '\\') << root;
    }
    anyFolder = anyFolder || target_->platform().files().IsDirectory(root);
  }
  EXPECT_TRUE(anyFolder);
  // The test's own folder lies on one of the drives.
  const std::string& folder = target_->Root();
  bool onOne = false;
  for (const std::string& root : roots) onOne = onOne || folder.rfind(root, 0) == 0;
  EXPECT_TRUE(onOne) << folder;
}

INSTANTIATE_TEST_SUITE_P(Platforms, RegistryContract, ::testing::ValuesIn(AllTargets()),
                         [](const auto& param) { return param.param.name; });

TEST(NativeRegistry, HoldsTheSystemSettingsOnlyOnWindows) {
  auto native = CreateNativePlatform();
#ifdef _WIN32
  EXPECT_TRUE(native->registry().HoldsSystemSettings());
#else
  EXPECT_FALSE(native->registry().HoldsSystemSettings());
  // The stand-in store still behaves as a registry.
  ASSERT_TRUE(native->registry().CreateKey(Hive::CurrentUser, "Software\\Probe").ok());
  EXPECT_TRUE(native->registry().OpenKey(Hive::CurrentUser, "software\\probe", KeyAccess::Read).ok());
#endif
}

}  // namespace
}  // namespace platform::contract
