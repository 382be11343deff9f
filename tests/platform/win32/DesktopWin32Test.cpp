// The settings-change broadcast reaches a window of this program with its action, and
// the desktop lock holds the system's one drawing lock until it is released.
#include <gtest/gtest.h>

#include "platform/Platform.h"

#include <windows.h>

namespace platform {
namespace {

WPARAM g_lastAction = 0;
int g_received = 0;

LRESULT CALLBACK Listener(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTINGCHANGE) {
    g_lastAction = wParam;
    ++g_received;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(DesktopWin32, BroadcastReachesTopLevelWindowsWithItsAction) {
  WNDCLASSW kind{};
  kind.lpfnWndProc = Listener;
  kind.hInstance = GetModuleHandleW(nullptr);
  kind.lpszClassName = L"KestrixBroadcastListener";
  RegisterClassW(&kind);
  HWND window = CreateWindowExW(0, kind.lpszClassName, L"listener", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                kind.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  auto native = CreateNativePlatform();
  native->desktop().BroadcastSettingChange(42, 10000);
  EXPECT_GE(g_received, 1);
  EXPECT_EQ(g_lastAction, 42u);
  {
    auto lock = native->desktop().LockDesktopDrawing();
    // One window of the system at a time: the desktop holds the lock.
    EXPECT_FALSE(LockWindowUpdate(window));
  }
  EXPECT_TRUE(LockWindowUpdate(window));
  LockWindowUpdate(nullptr);
  DestroyWindow(window);
}

}  // namespace
}  // namespace platform
