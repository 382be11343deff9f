// "删除自动运行" of Kestrix.exe under Wine, in a prefix whose only drives are its own
// C: and three empty folders mapped as Q:, R: and S: (tests/e2e/autorun/own-drives.sh),
// so the removal can reach no drive of the machine: a marked autorun.inf goes, a folder
// of that name stays, and a file held open by another program is named as surviving.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "Driver.h"
#include "KestrixApp.h"
#include "base/win32/OwnedHandle.h"

namespace {

using namespace e2e;
using namespace kestrix_e2e;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kMarked = L"Q:\\autorun.inf";
const fs::path kNested = L"Q:\\sub\\autorun.inf";
const fs::path kNeighbour = L"Q:\\readme.txt";
const fs::path kFolder = L"R:\\autorun.inf";
const fs::path kHeld = L"S:\\autorun.inf";

void WriteFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  ASSERT_TRUE(out.good()) << Utf8(path.wstring());
}

/// The drive letters of this prefix, as "C:Q:R:S:".
std::wstring DriveLetters() {
  std::wstring letters;
  const DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (mask & (1u << i)) letters += {static_cast<wchar_t>(L'A' + i), L':'};
  }
  return letters;
}

TEST(KestrixAutorunRemoval, DeletesMarkedFilesKeepsFoldersAndNamesDrivesWhereTheFileSurvived) {
  // Every drive the program will visit is one of this test's; anything else (a Z: for
  // the machine's root) would let the removal act on the machine.
  ASSERT_EQ(DriveLetters(), L"C:Q:R:S:") << "the prefix must map only its own drives (own-drives.sh)";
  ASSERT_FALSE(fs::exists(L"C:\\autorun.inf"));

  fs::create_directories(kNested.parent_path());
  WriteFile(kMarked, "[autorun]\r\nopen=worm.exe\r\n");
  WriteFile(kNested, "[autorun]\r\n");
  WriteFile(kNeighbour, "stays\r\n");
  ASSERT_TRUE(
      SetFileAttributesW(kMarked.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  fs::create_directory(kFolder);
  WriteFile(kHeld, "[autorun]\r\nopen=held.exe\r\n");
  // Held open without delete sharing, as a program using the file would hold it.
  base::win32::OwnedHandle held(CreateFileW(kHeld.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(static_cast<bool>(held));

  StagedFolder folder;
  Kestrix app(folder);
  app.WaitForStartUp();
  Window main = app.OpenMainWindow();
  Click(SkinnedButton(main, L"注册表修复", L"a2"));
  const Window remove = SkinnedButton(main, L"删除自动运行", L"Abutton5");

  Click(remove);
  MessageBoxWindow partial = WaitForMessageBox(app.Pid(), L"Kestrix", 30s);
  EXPECT_EQ(partial.Text(), L"以下驱动器中的 Autorun.inf 无法删除: S:\\");
  SaveScreenshot(ScreenshotFile(L"autorun-survivor.png"));
  partial.Press(IDOK);
  EXPECT_FALSE(fs::exists(kMarked));
  EXPECT_TRUE(fs::exists(kNested));
  EXPECT_TRUE(fs::exists(kNeighbour));
  EXPECT_TRUE(fs::is_directory(kFolder));
  EXPECT_TRUE(fs::exists(kHeld));

  // Once the other program lets go, the next run removes it and reports success.
  held.Reset();
  Click(remove);
  MessageBoxWindow done = WaitForMessageBox(app.Pid(), L"Kestrix", 30s);
  EXPECT_EQ(done.Text(), L"Autorun.inf 已经从所选驱动器中删除.");
  done.Press(IDOK);
  EXPECT_FALSE(fs::exists(kHeld));
  EXPECT_TRUE(fs::is_directory(kFolder));

  EXPECT_TRUE(FindMessageBoxes(app.Pid()).empty());
  EXPECT_EQ(app.ExitThroughTray(), 0u);
}

}  // namespace
