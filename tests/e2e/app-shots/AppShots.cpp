// app-shots APP_FOLDER OUT_FOLDER — starts APP_FOLDER\Kestrix.exe and saves a
// screenshot of each of its windows into OUT_FOLDER: the splash, the tray, the main
// window's panels, About, the user status and the protection console. Folders may be
// given as Linux paths (under Wine). scripts/screenshot-app.sh runs it on a display.
// Exit code 0 when every picture was taken, 1 when a step failed (the message says
// which), 2 for wrong arguments.
#include <cstdio>
#include <string>
#include <string_view>

#include "Driver.h"
#include "KestrixApp.h"
#include "KestrixControlIds.h"

namespace {

using namespace e2e;
using namespace kestrix_e2e;

std::wstring WindowsPath(const std::wstring& path) {
  return !path.empty() && path[0] == L'/' ? WindowsPathOf(Utf8(path)) : path;
}

class Shots {
 public:
  Shots(const std::wstring& appFolder, std::wstring outFolder)
      : out_(std::move(outFolder)), app_(Process::Start(appFolder + L"\\Kestrix.exe")) {}

  void Run() {
    Window splash = WaitForTopWindow(app_.Pid(), kSplash, kStartTimeout);
    Shot(L"splash", Millis{800});
    splash.WaitForVisible(false, Millis{20000});
    Shot(L"tray", Millis{500});

    PostTrayMessage(WaitForTopWindow(app_.Pid(), kTray), ui::win32::kTrayCallbackMessage, WM_LBUTTONDBLCLK);
    main_ = WaitForTopWindow(app_.Pid(), kMain, Millis{20000});
    Shot(L"main-home");
    ClickMain("a1");
    Shot(L"main-scan");
    ClickMain("a3");
    ClickMain("Label23");
    Shot(L"main-quarantine");
    ClickMain("a2");
    Shot(L"main-registry");
    ClickMain("a3");
    Shot(L"main-home-again", Millis{300});
    OpenFromMain("Label19", L"关于");
    Shot(L"about");
    OpenFromMain("Label21", L"用户状态");
    Shot(L"status");
    OpenFromMain("Label10", L"主动防御");
    Shot(L"console");
  }

 private:
  void ClickMain(std::string_view control) { Click(main_.Child(Match{.controlId = ids_.Of("main", control)})); }

  /// Clicks a control of the main window and waits for the window it shows.
  void OpenFromMain(std::string_view control, const std::wstring& caption) {
    ClickMain(control);
    WaitForTopWindow(app_.Pid(), Match{.className = kWindowClass, .text = caption, .visibleOnly = true}, Millis{20000});
  }

  /// Lets the window settle (posted clicks, repaints), then photographs the screen.
  void Shot(const std::wstring& name, Millis settle = Millis{600}) {
    Pause(settle);
    const std::wstring file = out_ + L"\\" + name + L".png";
    SaveScreenshot(file);
    std::printf("app-shots: %s\n", UnixPathOf(file).c_str());
    std::fflush(stdout);
  }

  KestrixControlIds ids_;
  std::wstring out_;
  Process app_;
  Window main_;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: app-shots APP_FOLDER OUT_FOLDER\n");
    return 2;
  }
  try {
    Shots shots(WindowsPath(argv[1]), WindowsPath(argv[2]));
    shots.Run();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "app-shots: %s\n", e.what());
    return 1;
  }
}
