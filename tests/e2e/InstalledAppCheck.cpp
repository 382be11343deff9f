// The installed Kestrix.exe starts to its main window and keeps its data in the
// machine's data folder. Run by tests/package/test-packages.sh in the prefix it
// installed into, with KESTRIX_INSTALLED_EXE naming the program.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "KestrixApp.h"

namespace kestrix_e2e {
namespace {

TEST(InstalledApp, StartsToItsMainWindowAndUsesTheDataFolder) {
  const wchar_t* exe = _wgetenv(L"KESTRIX_INSTALLED_EXE");
  ASSERT_NE(exe, nullptr) << "KESTRIX_INSTALLED_EXE names no program";
  const wchar_t* data = _wgetenv(L"ProgramData");
  ASSERT_NE(data, nullptr);
  const std::filesystem::path dataFolder = std::filesystem::path(data) / L"Kestrix";
  ASSERT_TRUE(std::filesystem::exists(dataFolder / L"Signature.ZEQGuard"));
  // Nothing but the programs, the readme and the uninstaller beside the executable.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(exe).parent_path() / L"Signature.ZEQGuard"));
  try {
    Kestrix app{std::wstring(exe)};
    app.WaitForStartUp();
    Window main = app.OpenMainWindow();
    EXPECT_TRUE(main.IsVisible());
    EXPECT_EQ(app.ExitThroughTray(), 0u);
  } catch (const DriverError& error) {
    FAIL() << error.what();
  }
  // The program made its folders where its data is.
  EXPECT_TRUE(std::filesystem::is_directory(dataFolder / L"Quarantine"));
  EXPECT_TRUE(std::filesystem::is_directory(dataFolder / L"Log"));
}

}  // namespace
}  // namespace kestrix_e2e
