// The rule store on Windows: a database another program holds without sharing.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "base/Text.h"
#include "firewall/JetFixtures.h"
#include "firewall/engine/RuleStore.h"
#include "platform/Platform.h"
#include "support/TempFolder.h"

namespace {

TEST(RuleStoreWin32Test, DatabaseHeldWithoutSharingIsInUse) {
  testing_support::TempFolder folder;
  folder.Write("Datnet.mdb", jet_testing::ReadFixture("rules-basic.mdb"));
  const std::string path = folder / "Datnet.mdb";
  auto platform = platform::CreateNativePlatform();
  // Shows that the key is found while nobody holds the file, so the later miss comes from the
  // lock.
  ASSERT_TRUE(firewall::FindPortRule(platform->files(), path, "260EC047").found);

  const std::u16string wide = base::text::Utf8ToUtf16Lossy(path);
  // Share mode 0 makes Windows refuse other opens until this handle is closed. The cast works
  // because wchar_t has 16 bits on Windows.
  HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto lookup = firewall::FindPortRule(platform->files(), path, "260EC047");
  // Closed before the checks, since a failing ASSERT leaves the test at once and would keep the
  // file held while the folder is cleaned up.
  CloseHandle(held);
  EXPECT_FALSE(lookup.found);
  ASSERT_TRUE(lookup.error);
  EXPECT_EQ(lookup.error->BoxText(), "Could not use '" + path + "'; file already in use.3045");
  // The error must not outlast the lock.
  EXPECT_TRUE(firewall::FindPortRule(platform->files(), path, "260EC047").found);
}

}  // namespace
