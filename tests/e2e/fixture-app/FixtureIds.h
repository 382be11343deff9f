// Names, captions and control ids of the fixture program, shared with the driver's tests.
#pragma once

namespace fixture {

inline constexpr wchar_t kMainClass[] = L"E2EFixtureWindow";
inline constexpr wchar_t kCustomClass[] = L"E2EFixtureCustom";
inline constexpr wchar_t kTrayClass[] = L"E2EFixtureTray";

inline constexpr wchar_t kCaption[] = L"驱动测试窗口";
inline constexpr wchar_t kCaptionAfterTray[] = L"驱动测试窗口 - 托盘双击";
inline constexpr wchar_t kTrayCaption[] = L"FixtureTray";
inline constexpr wchar_t kCustomCaption[] = L"自绘按钮";
inline constexpr wchar_t kQuestionCaption[] = L"确认操作";
inline constexpr wchar_t kQuestionText[] = L"要继续吗？";

/// The list box's items: more than fit, so the last ones must be scrolled into view.
inline constexpr const wchar_t* kListBoxItems[] = {L"甲.exe.zeq", L"乙.com.zeq", L"丙.scr.zeq", L"丁.dll.zeq",
                                                   L"戊.sys.zeq", L"己.bat.zeq", L"庚.pif.zeq", L"辛.vbs.zeq"};

inline constexpr wchar_t kMenuOpenText[] = L"打开主界面";
inline constexpr wchar_t kMenuDisabledText[] = L"不可用";
inline constexpr wchar_t kMenuExitText[] = L"退出程序";

/// The tray icon's callback message is the application's own
/// (ui::win32::kTrayCallbackMessage), so the driver's tray steps serve both.
inline constexpr unsigned kTrayIconId = 1;

enum ControlId : int {
  kStatus = 110,
  kEdit = 101,
  kEditEcho = 102,
  kButton = 103,
  kAsk = 104,
  kList = 105,
  kCustom = 106,
  kHang = 107,
  kArguments = 111,
  kListBox = 112,
  kMenuOpen = 201,
  kMenuDisabled = 202,
  kMenuExit = 203,
};

}  // namespace fixture
