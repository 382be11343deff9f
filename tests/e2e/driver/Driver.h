// The end-to-end driver: steers a real Win32 program from a test program in the same
// Wine session (or on Windows), the way a user would, and reports every failure as a
// DriverError with what was wanted and what was seen — never by hanging.
//
// Intended use, for Kestrix.exe: the build stages it in <build>/app beside
// Signature.ZEQGuard. A test program made with kestrix_e2e_test() (tests/e2e/CMakeLists.txt)
// runs under wine64 in the build's prefix for windowed programs, on a virtual display when DISPLAY is
// unset, labelled "e2e"; it finds the build folder in KESTRIX_E2E_BUILD, so AppFolder()
// names the staged folder and ScreenshotFile() a file in <build>/e2e-screenshots.
//
//   #include "Driver.h"
//   using namespace e2e;
//
//   TEST(StartUp, ShowsTheMainWindowFromTheTray) {
//     Process app = Process::Start(AppFolder() + L"\\Kestrix.exe");  // runs in its own folder
//     Window tray = WaitForTopWindow(app.Pid(), Match{.className = L"KestrixWindow", .text = L"KestrixTray"});
//     PostTrayMessage(tray, ui::win32::kTrayCallbackMessage, WM_LBUTTONDBLCLK);
//     Window main = WaitForTopWindow(app.Pid(), Match{.text = L"Kestrix - 1.0.3  BETA", .visibleOnly = true});
//     TypeText(main.Child(Match{.className = L"Edit"}), L"C:\\扫描");
//     Click(main.ChildById(scanButtonId));                             // a skinned (custom-drawn) button
//     MessageBoxWindow done = WaitForMessageBox(app.Pid(), L"Kestrix", std::chrono::seconds(30));
//     EXPECT_EQ(done.Text(), L"病毒扫描完成 !");
//     done.Press(IDOK);
//     ListView results(main.Child(Match{.className = L"SysListView32"}));
//     EXPECT_EQ(results.Row(0)[2], L"Detected");
//     SaveScreenshot(ScreenshotFile(L"scan-done.png"));
//     PostTrayMessage(tray, ui::win32::kTrayCallbackMessage, WM_RBUTTONUP);
//     WaitForPopupMenu(app.Pid()).Choose(exitPosition);               // "退出程序"
//     EXPECT_EQ(app.WaitForExit(), 0u);
//   }  // ~Process ends the program if the test did not
//
// Rules that keep tests reliable:
//   - Post (ClickButton, Click, PostTrayMessage) anything that may open a modal window;
//     a sent message would not return until the box is closed.
//   - Then wait for the effect (WaitForText, WaitForMessageBox, WaitForTopWindow, WaitUntil):
//     posted input is handled later, in the program's own time.
//   - Wait for windows with .visibleOnly: a window exists (and is found) while its
//     creation still runs, before its children are there.
//   - Every wait and every message has a timeout; a hung program gives a DriverError.
//   - Texts are UTF-16 (std::wstring); Utf8() turns them into readable failure messages.
//   - The driver and the program must have the same pointer size (both x86-64 here) for
//     list views, whose structures are placed in the program's memory.
#pragma once

#include "Input.h"
#include "PopupMenu.h"
#include "Process.h"
#include "RemoteListBox.h"
#include "RemoteListView.h"
#include "RemoteMemory.h"
#include "RemoteMessageBox.h"
#include "Screenshot.h"
#include "Wait.h"
#include "Window.h"
// The program's private window messages (the tray icon's callback among them).
#include "ui/win32/PrivateMessages.h"
