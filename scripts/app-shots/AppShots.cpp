// app-shots.exe COMMAND [ARG] — small steps that scripts/screenshot-app.sh runs
// between screenshots of a running Kestrix.exe (under Wine, on a virtual display).
//   wait NAME          waits (up to 20 s) until the window NAME is visible; NAME is
//                      splash, main, console, about or status
//   gone NAME          waits until the window NAME is no longer visible
//   tray MESSAGE       sends the tray icon's callback: dblclick or rclick
//   click NAME ID      a left click on the centre of the control ID of window NAME
//   command NAME ID    the menu command ID of window NAME (menu bar items from 100)
// Exit code 0 when the step was done, 1 when its window or control was not found.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

const wchar_t* CaptionOf(const std::wstring& name) {
  if (name == L"splash") return L"Kestrix";
  if (name == L"main") return L"Kestrix - 1.0.3  BETA";
  if (name == L"console") return L"\u4e3b\u52a8\u9632\u5fa1";  // 主动防御
  if (name == L"about") return L"\u5173\u4e8e";                 // 关于
  if (name == L"status") return L"\u7528\u6237\u72b6\u6001";    // 用户状态
  return nullptr;
}

HWND Find(const std::wstring& name) {
  const wchar_t* caption = CaptionOf(name);
  return caption ? FindWindowW(L"KestrixWindow", caption) : nullptr;
}

bool WaitFor(const std::wstring& name, bool visible) {
  for (int i = 0; i < 200; ++i) {
    HWND h = Find(name);
    if ((h && IsWindowVisible(h)) == visible) return true;
    Sleep(100);
  }
  return false;
}

struct Search {
  int id;
  HWND found;
};

BOOL CALLBACK ById(HWND child, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  if (GetDlgCtrlID(child) == s->id) {
    s->found = child;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: app-shots wait|gone|tray|click|command ...\n");
    return 2;
  }
  const std::wstring command = argv[1];
  if (command == L"wait") return WaitFor(argv[2], true) ? 0 : 1;
  if (command == L"gone") return WaitFor(argv[2], false) ? 0 : 1;
  if (command == L"tray") {
    HWND tray = FindWindowW(L"KestrixWindow", L"KestrixTray");
    if (!tray) return 1;
    const UINT mouse = std::wstring(argv[2]) == L"rclick" ? WM_RBUTTONUP : WM_LBUTTONDBLCLK;
    PostMessageW(tray, WM_APP + 1, 1, mouse);
    return 0;
  }
  if (argc < 4) return 2;
  HWND window = Find(argv[2]);
  if (!window) return 1;
  const int id = _wtoi(argv[3]);
  if (command == L"command") {
    PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(id), 0);
    return 0;
  }
  if (command == L"click") {
    Search s{id, nullptr};
    EnumChildWindows(window, ById, reinterpret_cast<LPARAM>(&s));
    if (!s.found) return 1;
    RECT r;
    GetClientRect(s.found, &r);
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(s.found, WM_MOUSEMOVE, 0, at);
    PostMessageW(s.found, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(s.found, WM_LBUTTONUP, 0, at);
    return 0;
  }
  return 2;
}
