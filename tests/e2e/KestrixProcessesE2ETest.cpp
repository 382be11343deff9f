// The process manager through Kestrix.exe's real windows under Wine: a program of ours
// that was started is listed with its version text and fingerprint, and after "终止"
// is answered Yes it is gone from the list and has ended.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"
#include "KestrixApp.h"
#include "platform/Platform.h"
#include "signatures/engine/Fingerprint.h"

namespace {

using namespace e2e;
using namespace kestrix_e2e;
using namespace std::chrono_literals;

// "强力移除", the second command of the menu bar.
constexpr int kMenuProcessManager = 101;
const Match kManager{.className = kWindowClass, .text = L"强力移除工具", .visibleOnly = true};

/// A skinned button shows the pointer over it in light blue, at rest in grey.
bool LooksHovered(const Window& button) {
  const Image image = CaptureWindow(button);
  double red = 0, blue = 0;
  for (uint32_t p : image.pixels) {
    red += (p >> 16) & 0xFF;
    blue += p & 0xFF;
  }
  return !image.pixels.empty() && (blue - red) / static_cast<double>(image.pixels.size()) > 25;
}

TEST(KestrixProcessManager, ListsAStartedProgramAndEndsItAfterYes) {
  StagedFolder folder;
  const std::filesystem::path sample = folder.File(L"VersionSample.exe");
  std::filesystem::copy_file(WindowsPathOf(KESTRIX_VERSION_SAMPLE), sample);
  Kestrix app(folder);
  app.WaitForStartUp();
  Window main = app.OpenMainWindow();
  Process program = Process::Start(sample.wstring());

  PostMenuCommand(main, kMenuProcessManager);
  Window manager = WaitForTopWindow(app.Pid(), kManager, 30s);
  ListView list(manager.Child(Match{.className = L"SysListView32"}));
  EXPECT_EQ(list.ColumnTitles(),
            (std::vector<std::wstring>{L"进程名称", L"目录", L"用户名", L"描述", L"大小", L"进程标识符", L"Base P",
                                       L"线程", L"属性", L"优先权", L"校验", L"内存使用"}));
  const std::wstring pid = std::to_wstring(program.Pid());
  const int row = WaitFor<int>(
      [&]() -> std::optional<int> {
        const int found = list.FindRow(pid, 5);
        return found >= 0 ? std::optional<int>(found) : std::nullopt;
      },
      30s, "the started program's row");
  const std::vector<std::wstring> cells = list.Row(row);
  ASSERT_EQ(cells.size(), 12u);
  EXPECT_EQ(cells[0], L"versionsample.exe");
  EXPECT_EQ(_wcsicmp(cells[1].c_str(), sample.wstring().c_str()), 0) << Utf8(cells[1]);
  EXPECT_EQ(cells[3], L"Kestrix 版本样例程序");
  EXPECT_EQ(cells[4], L"5 KB");
  auto native = platform::CreateNativePlatform();
  EXPECT_EQ(cells[10], Wide(signatures::GetFileFingerprint(native->files(), Utf8(sample.wstring()))));
  EXPECT_TRUE(cells[11].ends_with(L" KB")) << Utf8(cells[11]);
  // Kestrix lists itself too.
  EXPECT_GE(list.FindRow(std::to_wstring(app.Pid()), 5), 0);
  SaveScreenshot(ScreenshotFile(L"process-manager.png"));

  list.Select(row);
  // The pointer rests away from the window: the click below is posted to the button.
  SetCursorPos(4, GetSystemMetrics(SM_CYSCREEN) - 4);
  const Window terminate = SkinnedButton(manager, L"终止", L"Abutton2");
  Click(terminate);
  MessageBoxWindow box = WaitForMessageBox(app.Pid(), L" ZEQ vuru", 10s);
  const std::wstring text = box.Text();
  EXPECT_TRUE(text.starts_with(L"警告: Terminate a process can cause undesired\r\n")) << Utf8(text);
  EXPECT_NE(text.find(L"Are you sure you want to terminate process "), std::wstring::npos) << Utf8(text);
  SaveScreenshot(ScreenshotFile(L"process-manager-terminate.png"));
  box.Press(IDYES);

  EXPECT_EQ(program.WaitForExit(15s), 0u);
  // The list fills again row by row: wait for it to hold Kestrix and not the ended program.
  WaitUntil([&] { return list.FindRow(pid, 5) < 0 && list.FindRow(std::to_wstring(app.Pid()), 5) >= 0; }, 30s,
            "the rebuilt list without the ended program");
  // With the box gone and the pointer elsewhere, "终止" is at rest again.
  WaitUntil([&] { return !LooksHovered(terminate); }, 5s, "\"终止\" to stop looking as if the pointer were on it");
  SaveScreenshot(ScreenshotFile(L"process-manager-after-terminate.png"));
  EXPECT_EQ(app.ExitThroughTray(), 0u);
}

}  // namespace
