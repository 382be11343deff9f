// Kestrix.exe under test: its window names and messages, a private copy of its staged
// ApplicationFolder, and one running instance with the windows every test needs.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "Driver.h"
#include "KestrixVersion.h"
#include "ui/win32/PrivateMessages.h"

namespace kestrix_e2e {

using namespace e2e;

inline const std::wstring kWindowClass = L"KestrixWindow";
inline const std::wstring kMainCaption = L"Kestrix - " KESTRIX_VERSION L"  BETA";
// "退出程序", the last of the tray menu's four items.
inline constexpr int kTrayExitPosition = 3;
// Menu-bar items get ids from 100 upwards, one per command item in the order the
// menus are declared: 退出 100, 强力移除 101, 注册表修复 102, … 自述文件 110, 关于 111.
inline constexpr int kMenuExit = 100;
inline constexpr int kMenuRegistry = 102;
inline constexpr int kMenuAbout = 111;
// Start-up of a 27 MB program under a busy Wine takes a while.
inline constexpr Millis kStartTimeout{30000};

inline const Match kSplash{.className = kWindowClass, .text = L"Kestrix", .visibleOnly = true};
inline const Match kTray{.className = kWindowClass, .text = L"KestrixTray"};
inline const Match kMain{.className = kWindowClass, .text = kMainCaption, .visibleOnly = true};

inline Match StaticText(const std::wstring& text) { return Match{.className = L"Static", .text = text}; }

/// A skinned button of `parent`, found by its caption or, when its window carries no
/// caption, by its control name. Throws DriverError listing the children when neither is there.
inline Window SkinnedButton(const Window& parent, const std::wstring& caption, const std::wstring& name) {
  if (auto byCaption = parent.TryChild(Match{.className = kWindowClass, .text = caption})) return *byCaption;
  return parent.Child(Match{.className = kWindowClass, .text = name});
}

/// A private copy of the staged ApplicationFolder, so a test may change it (delete the
/// signature database) and no two runs share quarantine, log or settings files.
class StagedFolder {
 public:
  StagedFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    static int serial = 0;
    path_ = std::filesystem::path(temp) /
            (L"kestrix-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial));
    std::filesystem::remove_all(path_);
    std::filesystem::copy(std::filesystem::path(AppFolder()), path_, std::filesystem::copy_options::recursive);
  }
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;
  ~StagedFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  std::wstring Exe() const { return (path_ / L"Kestrix.exe").wstring(); }
  std::filesystem::path File(const std::wstring& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

/// One running Kestrix and the windows every test needs from it.
class Kestrix {
 public:
  explicit Kestrix(const StagedFolder& folder, const std::wstring& arguments = {})
      : process_(Process::Start(folder.Exe(), arguments)) {}
  /// An installed Kestrix.exe, by its full path.
  explicit Kestrix(const std::wstring& exe) : process_(Process::Start(exe)) {}

  DWORD Pid() const { return process_.Pid(); }
  Process& GetProcess() { return process_; }

  Window Tray() {
    if (!tray_) tray_ = WaitForTopWindow(Pid(), kTray, kStartTimeout);
    return tray_;
  }
  /// Waits until start-up is over: the splash has come and gone, the tray icon is there.
  /// Call it soon after the start, while the splash may still be ahead.
  void WaitForStartUp() {
    // The tray comes while the splash loads, before it shows: only the splash's own
    // end tells that start-up is over.
    WaitForTopWindow(Pid(), kSplash, kStartTimeout).WaitForVisible(false, Millis{15000});
    Tray();
  }
  /// The main window, as a double click on the tray icon shows it.
  Window OpenMainWindow() {
    PostTrayMessage(Tray(), ui::win32::kTrayCallbackMessage, WM_LBUTTONDBLCLK);
    return WaitForTopWindow(Pid(), kMain);
  }
  /// Ends the program through the tray menu's "退出程序" and returns its exit code.
  DWORD ExitThroughTray() {
    PostTrayMessage(Tray(), ui::win32::kTrayCallbackMessage, WM_RBUTTONUP);
    WaitForPopupMenu(Pid()).Choose(kTrayExitPosition);
    return process_.WaitForExit(Millis{15000});
  }

 private:
  Process process_;
  Window tray_;
};

}  // namespace kestrix_e2e
