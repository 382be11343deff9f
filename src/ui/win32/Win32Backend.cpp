// The Win32 backend: common controls, fonts and brushes, message boxes and the
// shell's folder picker.
#include "ui/win32/Win32Backend.h"

#include <cmath>

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>

#include "gfx/Color.h"
#include "ui/Form.h"
#include "ui/win32/FormWindow.h"
#include "ui/win32/NativeIcons.h"
#include "ui/win32/TrayWindow.h"
#include "ui/win32/Wide.h"

namespace ui::win32 {

Backend::Backend() {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof icc;
  icc.dwICC = ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_USEREX_CLASSES;
  InitCommonControlsEx(&icc);
  // The folder picker's new style needs OLE on this thread.
  oleInitialised_ = SUCCEEDED(OleInitialize(nullptr));
  owner_.Reset(CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"Kestrix", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr));
}

Backend::~Backend() {
  owner_.Reset();
  if (oleInitialised_) OleUninitialize();
}

std::unique_ptr<FormPeer> Backend::CreateFormPeer(Form& form) { return std::make_unique<FormWindow>(*this, form); }

std::unique_ptr<TrayPeer> Backend::CreateTrayPeer(TrayIcon& icon) { return std::make_unique<TrayWindow>(icon); }

Icon Backend::FileSmallIcon(const std::string& path) {
  HICON small = nullptr;
  const std::wstring wide = Wide(path);
  if (wide.empty() || ExtractIconExW(wide.c_str(), 0, nullptr, &small, 1) == 0 || small == nullptr) return {};
  return WrapIcon(small);
}

Size Backend::ScreenSize() const { return Size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

COLORREF Backend::Resolve(Color color) {
  // Model colours and COLORREF share the 0x00BBGGRR layout.
  return static_cast<COLORREF>(gfx::PlatformSystemColors().Resolve(color));
}

HFONT Backend::FontFor(const gfx::Font& font) {
  auto key =
      std::make_tuple(font.face, font.points, font.charset, font.bold, font.italic, font.underline, font.strikeout);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.Get();
  const base::win32::ScreenDc screen(GetDC(nullptr));
  const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
  LOGFONTW lf{};
  lf.lfHeight = -static_cast<LONG>(std::lround(font.points * dpi / 72.0));
  lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = font.italic;
  lf.lfUnderline = font.underline;
  lf.lfStrikeOut = font.strikeout;
  lf.lfCharSet = static_cast<BYTE>(font.charset);
  lf.lfQuality = DEFAULT_QUALITY;
  std::wstring face = Wide(font.face);
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  HFONT h = CreateFontIndirectW(&lf);
  if (!h) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return fonts_.emplace(key, base::win32::OwnedFont(h)).first->second.Get();
}

HBRUSH Backend::BrushFor(Color color) {
  COLORREF rgb = Resolve(color);
  auto it = brushes_.find(rgb);
  if (it != brushes_.end()) return it->second.Get();
  return brushes_.emplace(rgb, base::win32::OwnedBrush(CreateSolidBrush(rgb))).first->second.Get();
}

MsgBoxResult Backend::Show(const MessageBoxRequest& request) {
  HWND owner = request.owner ? WindowOf(*request.owner) : nullptr;
  if (!owner) owner = GetActiveWindow();
  UINT type = static_cast<UINT>(request.buttons) | static_cast<UINT>(request.icon) | MB_SETFOREGROUND;
  // With no window of ours active the box still blocks input to all of them, as
  // the program's boxes always do.
  if (!owner) type |= MB_TASKMODAL;
  int answer = MessageBoxW(owner, Wide(request.text).c_str(), Wide(request.caption).c_str(), type);
  if (answer == 0) return DefaultAnswer(request.buttons);
  return static_cast<MsgBoxResult>(answer);
}

std::string Backend::Browse(const Form* owner, const std::string& title) {
  std::wstring wideTitle = Wide(title);
  wchar_t display[MAX_PATH] = {};
  BROWSEINFOW bi{};
  bi.hwndOwner = owner ? WindowOf(*owner) : GetActiveWindow();
  bi.pidlRoot = nullptr;  // the desktop
  bi.pszDisplayName = display;
  bi.lpszTitle = wideTitle.c_str();
  bi.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;  // 0x50
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&bi);
  if (!item) return {};
  wchar_t path[MAX_PATH] = {};
  BOOL ok = SHGetPathFromIDListW(item, path);
  CoTaskMemFree(item);
  // A virtual folder (the control panel) has no file-system path.
  if (!ok) return {};
  return Narrow(path);
}

}  // namespace ui::win32
