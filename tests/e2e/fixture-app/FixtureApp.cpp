// A small Win32 program that the driver's own tests steer: every kind of window the
// application's end-to-end tests meet, each reporting what reached it in a caption.
#include <cstdio>
#include <string>

#include "FixtureIds.h"
#include "base/win32/OwnedHandle.h"
#include "ui/win32/PrivateMessages.h"

#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

namespace {

HWND g_main;
HWND g_status;
HWND g_editEcho;
HWND g_list;
int g_buttonClicks;
int g_editChanges;
bool g_filling;

constexpr COLORREF kIdleColour = RGB(192, 192, 192);
constexpr COLORREF kClickedColour = RGB(0, 160, 0);

void SetStatus(const std::wstring& text) { SetWindowTextW(g_status, text.c_str()); }

// ---------------------------------------------------------------------------
// The custom-drawn child: a press and a release inside it count as a click.

struct CustomState {
  bool pressed = false;
  bool hover = false;
  int clicks = 0;
};

void UpdateCustomCaption(HWND hwnd, const CustomState& s) {
  std::wstring text = fixture::kCustomCaption;
  if (s.clicks) text += L" 点击 " + std::to_wstring(s.clicks);
  if (s.hover) text += L" [悬停]";
  if (s.pressed) text += L" [按下]";
  SetWindowTextW(hwnd, text.c_str());
  InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT CALLBACK CustomProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<CustomState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE: SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new CustomState)); break;
    case WM_NCDESTROY:
      delete s;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      const base::win32::OwnedBrush fill(CreateSolidBrush(s->clicks % 2 ? kClickedColour : kIdleColour));
      FillRect(dc, &r, fill.Get());
      if (s->hover) FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      SetBkMode(dc, TRANSPARENT);
      {
        const base::win32::Selection font(dc, GetStockObject(DEFAULT_GUI_FONT));
        DrawTextW(dc, fixture::kCustomCaption, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (!s->hover) {
        s->hover = true;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        UpdateCustomCaption(hwnd, *s);
      }
      return 0;
    case WM_MOUSELEAVE:
      s->hover = false;
      UpdateCustomCaption(hwnd, *s);
      return 0;
    case WM_LBUTTONDOWN:
      s->pressed = true;
      SetCapture(hwnd);
      UpdateCustomCaption(hwnd, *s);
      return 0;
    case WM_LBUTTONUP: {
      if (!s->pressed) return 0;
      s->pressed = false;
      ReleaseCapture();
      RECT r;
      GetClientRect(hwnd, &r);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (PtInRect(&r, p)) {
        ++s->clicks;
        SetStatus(L"自绘点击 " + std::to_wstring(s->clicks) + L" @" + std::to_wstring(p.x) + L"," +
                  std::to_wstring(p.y));
      }
      UpdateCustomCaption(hwnd, *s);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// The tray icon lives on a hidden window of its own, as in the application.

// The tray menu as the application shows it: modal, answering with the chosen id.
void ShowTrayMenu(HWND tray) {
  const base::win32::OwnedMenu menu(CreatePopupMenu());
  AppendMenuW(menu.Get(), MF_STRING, fixture::kMenuOpen, fixture::kMenuOpenText);
  AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu.Get(), MF_STRING | MF_GRAYED, fixture::kMenuDisabled, fixture::kMenuDisabledText);
  AppendMenuW(menu.Get(), MF_STRING, fixture::kMenuExit, fixture::kMenuExitText);
  POINT at{200, 200};
  SetForegroundWindow(tray);
  UINT chosen = static_cast<UINT>(
      TrackPopupMenuEx(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, tray, nullptr));
  SetStatus(L"菜单 " + std::to_wstring(chosen));
}

LRESULT CALLBACK TrayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == ui::win32::kTrayCallbackMessage) {
    UINT mouse = LOWORD(lParam);
    if (mouse == WM_LBUTTONDBLCLK) SetWindowTextW(g_main, fixture::kCaptionAfterTray);
    SetStatus(L"托盘 " + std::to_wstring(mouse) + L" 图标 " + std::to_wstring(wParam));
    if (mouse == WM_RBUTTONUP) ShowTrayMenu(hwnd);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

NOTIFYICONDATAW TrayData(HWND tray) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = tray;
  data.uID = fixture::kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = ui::win32::kTrayCallbackMessage;
  data.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  wcscpy(data.szTip, L"驱动测试托盘");
  return data;
}

// ---------------------------------------------------------------------------
// The main window.

HWND MakeChild(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y, int w, int h,
               DWORD ex = 0) {
  HWND child = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return child;
}

void FillList() {
  struct Row {
    const wchar_t* cells[3];
    bool checked;
  };
  static const Row rows[] = {
      {{L"病毒样本.exe", L"C:\\测试\\病毒样本.exe", L"1.5 KB"}, false},
      {{L"readme.txt", L"C:\\docs\\readme.txt", L"0.01 KB"}, true},
      {{L"木马", L"D:\\下载\\木马.com", L"3 KB"}, false},
  };
  const wchar_t* titles[] = {L"名称", L"位置", L"大小 [ 字节]"};
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = c == 1 ? 200 : 120;
    column.pszText = const_cast<wchar_t*>(titles[c]);
    ListView_InsertColumn(g_list, c, &column);
  }
  g_filling = true;
  for (int i = 0; i < 3; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<wchar_t*>(rows[i].cells[0]);
    ListView_InsertItem(g_list, &item);
    for (int c = 1; c < 3; ++c) ListView_SetItemText(g_list, i, c, const_cast<wchar_t*>(rows[i].cells[c]));
    ListView_SetCheckState(g_list, i, rows[i].checked);
  }
  g_filling = false;
}

void ShowArguments(HWND parent) {
  wchar_t folder[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, folder);
  int argc = 0;
  const base::win32::OwnedLocalMemory<LPWSTR*> argv(CommandLineToArgvW(GetCommandLineW(), &argc));
  std::wstring text = L"参数:";
  for (int i = 1; argv && i < argc; ++i) text += std::wstring(L" ") + argv.Get()[i];
  text += std::wstring(L" | 目录: ") + folder;
  MakeChild(parent, L"STATIC", text.c_str(), 0, fixture::kArguments, 10, 420, 600, 20);
}

void OnListChanged(const NMLISTVIEW& change) {
  if (g_filling || !(change.uChanged & LVIF_STATE)) return;
  if ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) {
    bool checked = ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
    SetStatus(L"勾选 " + std::to_wstring(change.iItem) + (checked ? L": 是" : L": 否"));
  } else if ((change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED)) {
    SetStatus(L"选中 " + std::to_wstring(change.iItem));
  }
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      using namespace fixture;
      g_status = MakeChild(hwnd, L"STATIC", L"就绪", 0, kStatus, 10, 10, 600, 20);
      MakeChild(hwnd, L"EDIT", L"初始文本", WS_TABSTOP | ES_AUTOHSCROLL, kEdit, 10, 40, 300, 24, WS_EX_CLIENTEDGE);
      g_editEcho = MakeChild(hwnd, L"STATIC", L"", 0, kEditEcho, 320, 40, 290, 24);
      MakeChild(hwnd, L"BUTTON", L"确定", WS_TABSTOP | BS_PUSHBUTTON, kButton, 10, 75, 90, 28);
      MakeChild(hwnd, L"BUTTON", L"提问", WS_TABSTOP | BS_PUSHBUTTON, kAsk, 110, 75, 90, 28);
      MakeChild(hwnd, L"BUTTON", L"卡住", WS_TABSTOP | BS_PUSHBUTTON, kHang, 210, 75, 90, 28);
      MakeChild(hwnd, kCustomClass, kCustomCaption, 0, kCustom, 310, 75, 140, 28);
      g_list = MakeChild(hwnd, WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, kList, 10, 115, 600, 150,
                         WS_EX_CLIENTEDGE);
      ListView_SetExtendedListViewStyle(g_list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
      FillList();
      HWND box = MakeChild(hwnd, L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, kListBox, 10, 275, 300, 90,
                           WS_EX_CLIENTEDGE);
      for (const wchar_t* item : kListBoxItems) SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      ShowArguments(hwnd);
      return 0;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      int code = HIWORD(wParam);
      if (id == fixture::kButton && code == BN_CLICKED) {
        SetStatus(L"按钮 " + std::to_wstring(++g_buttonClicks));
      } else if (id == fixture::kAsk && code == BN_CLICKED) {
        int answer = MessageBoxW(hwnd, fixture::kQuestionText, fixture::kQuestionCaption, MB_YESNO | MB_ICONQUESTION);
        SetStatus(answer == IDYES ? L"回答: 是" : answer == IDNO ? L"回答: 否" : L"回答: ?");
      } else if (id == fixture::kHang && code == BN_CLICKED) {
        // Stands for a program that stops answering messages.
        Sleep(20000);
      } else if (id == fixture::kListBox && code == LBN_SELCHANGE) {
        SetStatus(L"列表选中 " + std::to_wstring(SendMessageW(reinterpret_cast<HWND>(lParam), LB_GETCURSEL, 0, 0)));
      } else if (id == fixture::kEdit && code == EN_CHANGE) {
        wchar_t text[256] = {};
        GetWindowTextW(reinterpret_cast<HWND>(lParam), text, 256);
        std::wstring echo = L"改动 " + std::to_wstring(++g_editChanges) + L": " + text;
        SetWindowTextW(g_editEcho, echo.c_str());
      }
      return 0;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->idFrom == fixture::kList && header->code == LVN_ITEMCHANGED)
        OnListChanged(*reinterpret_cast<NMLISTVIEW*>(lParam));
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

ATOM Register(const wchar_t* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClassExW(&wc);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  // "--exit N" ends at once with code N, before any window: for the driver's start tests.
  int code = 0;
  if (swscanf(commandLine, L"--exit %d", &code) == 1) return code;

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  Register(fixture::kMainClass, MainProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  Register(fixture::kCustomClass, CustomProc, nullptr);
  Register(fixture::kTrayClass, TrayProc, nullptr);

  g_main = CreateWindowExW(0, fixture::kMainClass, fixture::kCaption, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 640,
                           490, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  const base::win32::OwnedWindow tray(CreateWindowExW(WS_EX_TOOLWINDOW, fixture::kTrayClass, fixture::kTrayCaption,
                                                      WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                                                      nullptr));
  NOTIFYICONDATAW data = TrayData(tray.Get());
  Shell_NotifyIconW(NIM_ADD, &data);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Shell_NotifyIconW(NIM_DELETE, &data);
  return static_cast<int>(msg.wParam);
}
