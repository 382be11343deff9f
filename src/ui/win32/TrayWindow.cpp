// The tray icon through Shell_NotifyIconW, its callback message, and re-adding it
// when the shell's taskbar is made again.
#include "ui/win32/TrayWindow.h"

#include <cwchar>

#include "ui/win32/NativeIcons.h"
#include "ui/win32/PrivateMessages.h"
#include "ui/win32/Wide.h"

namespace ui::win32 {

TrayWindow::TrayWindow(TrayIcon& icon) : icon_(icon), taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {
  // A hidden top-level window, not a message-only one: only those hear the
  // taskbar's broadcast when the shell restarts.
  Create(WS_EX_TOOLWINDOW, WS_POPUP, L"KestrixTray", 0, 0, 0, 0, nullptr, nullptr);
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  shown_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

TrayWindow::~TrayWindow() {
  NOTIFYICONDATAW data = Data(0);
  Shell_NotifyIconW(NIM_DELETE, &data);
}

NOTIFYICONDATAW TrayWindow::Data(UINT flags) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = Hwnd();
  data.uID = 1;
  data.uFlags = flags;
  data.uCallbackMessage = kTrayCallbackMessage;
  if (flags & NIF_ICON) {
    hicon_ = MakeIcon(icon_.GetIcon(), GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
    if (!hicon_) hicon_ = base::win32::OwnedIcon(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)));
    data.hIcon = hicon_.Get();
  }
  if (flags & NIF_TIP) {
    std::wstring tip = Wide(icon_.Tip());
    wcsncpy(data.szTip, tip.c_str(), sizeof data.szTip / sizeof data.szTip[0] - 1);
  }
  return data;
}

void TrayWindow::Update() {
  NOTIFYICONDATAW data = Data(NIF_ICON | NIF_TIP);
  if (shown_)
    Shell_NotifyIconW(NIM_MODIFY, &data);
  else
    shown_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

LRESULT TrayWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kTrayCallbackMessage) {
    UINT mouse = static_cast<UINT>(lParam);
    if (mouse >= WM_MOUSEMOVE && mouse <= WM_RBUTTONDBLCLK) icon_.MouseMessage(static_cast<TrayMouse>(mouse));
    return 0;
  }
  if (msg == taskbarCreated_) {
    NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    shown_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    return 0;
  }
  return Default(msg, wParam, lParam);
}

}  // namespace ui::win32

namespace ui::win32 {

HWND TrayWindowOf(const TrayIcon& icon) {
  auto* w = dynamic_cast<TrayWindow*>(icon.Peer());
  return w ? w->Hwnd() : nullptr;
}

}  // namespace ui::win32
