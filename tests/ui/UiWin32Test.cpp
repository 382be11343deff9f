// The Win32 backend under real windows: properties set through the model are read
// back from the native controls, and native notifications raise the model's events.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <vector>

#include "base/win32/OwnedHandle.h"
#include "gfx/Canvas.h"
#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/FormSlot.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/NativeControlIds.h"
#include "ui/Runtime.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"
#include "ui/win32/PrivateMessages.h"
#include "ui/win32/TrayWindow.h"
#include "ui/win32/Win32Backend.h"

namespace ui::win32 {
namespace {

std::wstring TextOf(HWND h) {
  wchar_t buf[512] = {};
  GetWindowTextW(h, buf, 512);
  return buf;
}

std::wstring ListViewCell(HWND lv, int row, int col) {
  wchar_t buf[256] = {};
  LVITEMW li{};
  li.iSubItem = col;
  li.pszText = buf;
  li.cchTextMax = 256;
  SendMessageW(lv, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&li));
  return buf;
}

/// Paints itself red and counts what reaches it.
class Probe final : public CustomControl {
 public:
  int paints = 0;
  Size paintedSize{};
  int clicks = 0;
  std::vector<PointerEvent> moves;
  std::function<void()> onClicked;
  void Paint(gfx::Canvas& canvas) override {
    ++paints;
    paintedSize = canvas.GetSize();
    canvas.FillRect(gfx::Rect::FromSize(canvas.GetSize()), gfx::colors::Red);
  }
  void PointerMove(const PointerEvent& e) override { moves.push_back(e); }
  void Clicked() override {
    ++clicks;
    if (onClicked) onClicked();
  }
};

class TestForm : public Form {
 public:
  explicit TestForm(Runtime& r) : Form(r, "TestForm") {
    SetCaption("主动防御");
    SetClientSize({500, 400});
    SetBackColor(gfx::colors::White);
    Label1.Move(10, 10, 200, 16);
    Text1.Move(10, 30, 200, 20);
    Check1.Move(10, 55, 200, 20);
    Command2.Move(220, 10, 80, 25);
    Frame1.Move(10, 80, 200, 60);
    lblInside.Move(10, 20, 150, 16);
    lv.Move(10, 150, 400, 120);
    lst.Move(420, 150, 70, 120);
    a1.Move(310, 10, 80, 33);
    Line1.SetEnds({10, 280}, {400, 280});
    MnHidden.SetVisible(false);
  }
  Label Label1{*this, "Label1", "您的计算机正在由 Kestrix 执行保护!"};
  TextBox Text1{*this, "Text1"};
  CheckBox Check1{*this, "Check1", "全选"};
  CommandButton Command2{*this, "Command2", "扫描"};
  Frame Frame1{*this, "Frame1", "统计"};
  Label lblInside{Frame1, "lblInside", "版本"};
  ListView lv{*this, "lstView"};
  ListBox lst{*this, "lstBox"};
  Hosted<Probe> a1{*this, "a1"};
  Line Line1{*this, "Line1"};
  Timer Tmr{*this, "Tmr", 0, true};
  Menu MnFile{*this, "MnFile", "文件"};
  Menu MnExit{MnFile, "MnExit", "退出"};
  Menu MnHidden{MnFile, "MnHidden", "隐藏"};
  Menu MnHelp{*this, "MnHelp", "帮助"};
  Menu MnAbout{MnHelp, "MnAbout", "关于"};
};

/// Tab stops in a frame, hidden, disabled and later declared than the others.
class TabForm : public Form {
 public:
  explicit TabForm(Runtime& r) : Form(r, "TabForm") {
    SetClientSize({300, 200});
    Text1.Move(10, 10, 100, 20);
    Frame1.Move(10, 40, 120, 50);
    chkInside.Move(10, 20, 100, 20);
    cmdHidden.Move(150, 10, 60, 25);
    cmdHidden.SetVisible(false);
    Command2.Move(150, 40, 60, 25);
    cmdDisabled.Move(150, 70, 60, 25);
    cmdDisabled.SetEnabled(false);
    lblNote.Move(10, 100, 100, 16);
    lst.Move(150, 100, 100, 60);
  }
  TextBox Text1{*this, "Text1"};
  Frame Frame1{*this, "Frame1", "选项"};
  CheckBox chkInside{Frame1, "chkInside", "全选"};
  CommandButton cmdHidden{*this, "cmdHidden", "隐藏"};
  CommandButton Command2{*this, "Command2", "扫描"};
  CommandButton cmdDisabled{*this, "cmdDisabled", "停用"};
  Label lblNote{*this, "lblNote", "说明"};
  ListBox lst{*this, "lst"};
};

class Win32Ui : public ::testing::Test {
 protected:
  Backend backend;
  Runtime runtime{backend, "Kestrix"};
  FormSlot<TestForm> form{runtime, [this] { return std::make_unique<TestForm>(runtime); }};
};

TEST_F(Win32Ui, CommonControlsVersionSixIsActive) {
  // The list view's window procedure lives in the version-6 library, which the
  // manifest brings in from the side-by-side store.
  HWND lv = WindowOf(form->lv);
  ASSERT_NE(lv, nullptr);
  auto proc = reinterpret_cast<LPCWSTR>(GetClassLongPtrW(lv, GCLP_WNDPROC));
  HMODULE module = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 proc, &module));
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring lower(path);
  for (auto& ch : lower) ch = static_cast<wchar_t>(towlower(ch));
  EXPECT_NE(lower.find(L"common-controls_6595b64144ccf1df_6."), std::wstring::npos);
}

TEST_F(Win32Ui, ChineseTextsReachTheWindowsInSongTiNinePoint) {
  TestForm& f = form.Get();
  EXPECT_EQ(TextOf(WindowOf(f)), L"主动防御");
  EXPECT_EQ(TextOf(WindowOf(f.Label1)), L"您的计算机正在由 Kestrix 执行保护!");
  f.Label1.SetCaption("正在加载 Kestrix : 5% of 100%");
  EXPECT_EQ(TextOf(WindowOf(f.Label1)), L"正在加载 Kestrix : 5% of 100%");
  f.SetCaption("防火墙");
  EXPECT_EQ(TextOf(WindowOf(f)), L"防火墙");
  EXPECT_EQ(TextOf(WindowOf(f.Command2)), L"扫描");
  EXPECT_EQ(GetParent(WindowOf(f.lblInside)), WindowOf(f.Frame1));

  HFONT font = reinterpret_cast<HFONT>(SendMessageW(WindowOf(f.Label1), WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW lf{};
  ASSERT_GT(GetObjectW(font, sizeof lf, &lf), 0);
  EXPECT_STREQ(lf.lfFaceName, L"宋体");
  EXPECT_EQ(lf.lfCharSet, GB2312_CHARSET);
  const base::win32::ScreenDc screen(GetDC(nullptr));
  EXPECT_EQ(lf.lfHeight, -MulDiv(9, GetDeviceCaps(screen.Get(), LOGPIXELSY), 72));
}

TEST_F(Win32Ui, ControlsGetTheNativeIdsOfTheModelsRule) {
  TestForm& f = form.Get();
  const NativeControlIds ids(f);
  ASSERT_EQ(ids.Controls().size(), 9u);  // all but the line and the timer
  for (const Control* c : ids.Controls()) {
    HWND h = WindowOf(*c);
    ASSERT_NE(h, nullptr) << c->Name();
    EXPECT_EQ(GetDlgCtrlID(h), ids.IdOf(*c)) << c->Name();
    EXPECT_EQ(GetDlgItem(GetParent(h), ids.IdOf(*c)), h) << c->Name();
  }
  // A control made after loading takes the next number.
  Label late{f, "lblLate", "后加"};
  late.Realize();
  ASSERT_NE(WindowOf(late), nullptr);
  EXPECT_EQ(GetDlgCtrlID(WindowOf(late)), ids.NextFree());
}

TEST_F(Win32Ui, TabFollowsTheDeclarationOrderWhileLaterControlsStayOnTop) {
  FormSlot<TabForm> tabs{runtime, [this] { return std::make_unique<TabForm>(runtime); }};
  TabForm& f = tabs.Get();
  f.Show();
  // Tab as the user presses it: through the loop's message pump, Shift read from the
  // thread's keyboard state.
  auto pressTab = [&](bool shift) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    runtime.DoEvents();
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    return GetFocus();
  };
  SetFocus(WindowOf(f.Text1));
  ASSERT_EQ(GetFocus(), WindowOf(f.Text1));
  struct Step {
    bool shift;
    const Control* lands;
  };
  const Step steps[] = {{false, &f.chkInside}, {false, &f.Command2}, {false, &f.lst},      {false, &f.Text1},
                        {true, &f.lst},        {true, &f.Command2},  {true, &f.chkInside}, {true, &f.Text1}};
  for (const Step& step : steps) EXPECT_EQ(pressTab(step.shift), WindowOf(*step.lands)) << step.lands->Name();
  // The stacking stays: the last declared control on top, the first at the bottom.
  EXPECT_EQ(GetWindow(WindowOf(f.lst), GW_HWNDPREV), nullptr);
  EXPECT_EQ(GetWindow(WindowOf(f.Text1), GW_HWNDNEXT), nullptr);
}

TEST_F(Win32Ui, LabelShowsAmpersandsAsTheyAreWhenMnemonicsAreOff) {
  TestForm& f = form.Get();
  HWND label = WindowOf(f.Label1);
  auto style = [](HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); };
  EXPECT_FALSE(style(label) & SS_NOPREFIX);  // captions with access keys, by default
  f.Label1.SetCaption("folder &特殊");
  f.Label1.SetUseMnemonic(false);
  EXPECT_TRUE(style(label) & SS_NOPREFIX);
  EXPECT_EQ(TextOf(label), L"folder &特殊");
  // Alignment and the prefix setting are independent style bits.
  f.Label1.SetAlign(Alignment::Right);
  EXPECT_TRUE(style(label) & SS_NOPREFIX);
  EXPECT_EQ(style(label) & SS_TYPEMASK, static_cast<DWORD>(SS_RIGHT));
  f.Label1.SetUseMnemonic(true);
  EXPECT_FALSE(style(label) & SS_NOPREFIX);
  EXPECT_EQ(style(label) & SS_TYPEMASK, static_cast<DWORD>(SS_RIGHT));
  // Set before its window is made, it is there from the start.
  Label path{f, "lblPath", "C:\\A&B"};
  path.SetUseMnemonic(false);
  path.Realize();
  EXPECT_TRUE(style(WindowOf(path)) & SS_NOPREFIX);
}

TEST_F(Win32Ui, CheckBoxShowsThreeStatesAndNativeClicksRaiseClick) {
  TestForm& f = form.Get();
  HWND box = WindowOf(f.Check1);
  int clicks = 0;
  f.Check1.onClick = [&] { ++clicks; };
  f.Check1.SetValue(CheckState::Grayed);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), BN_CLICKED), reinterpret_cast<LPARAM>(box));
  EXPECT_EQ(f.Check1.Value(), CheckState::Checked);
  EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(clicks, 2);  // one for the change by code, one for the click
}

TEST_F(Win32Ui, ButtonAndLabelNotificationsRaiseClickAndEnabledIsMirrored) {
  TestForm& f = form.Get();
  int clicks = 0;
  f.Command2.onClick = [&] { ++clicks; };
  HWND button = WindowOf(f.Command2);
  SendMessageW(WindowOf(f), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), reinterpret_cast<LPARAM>(button));
  EXPECT_EQ(clicks, 1);
  f.Command2.SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(button));
  f.Command2.SetVisible(false);
  EXPECT_FALSE(GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE);

  int labelClicks = 0;
  f.lblInside.onClick = [&] { ++labelClicks; };
  HWND label = WindowOf(f.lblInside);
  SendMessageW(GetParent(label), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(label), STN_CLICKED),
               reinterpret_cast<LPARAM>(label));
  EXPECT_EQ(labelClicks, 1);
}

TEST_F(Win32Ui, TypingInTheEditRaisesChangeAndCodeSetsTheText) {
  TestForm& f = form.Get();
  std::vector<std::string> seen;
  f.Text1.onChange = [&] { seen.push_back(f.Text1.Text()); };
  SetWindowTextW(WindowOf(f.Text1), L"C:\\病毒");
  EXPECT_EQ(f.Text1.Text(), "C:\\病毒");
  f.Text1.SetText("D:\\");
  EXPECT_EQ(TextOf(WindowOf(f.Text1)), L"D:\\");
  EXPECT_EQ(seen, (std::vector<std::string>{"C:\\病毒", "D:\\"}));
}

TEST_F(Win32Ui, ATextBoxWithoutBorderHasNoEdgeAndAMultiLineOneAScrollBarOnlyWhenAsked) {
  TestForm& f = form.Get();
  HWND edit = WindowOf(f.Text1);
  auto edged = [](HWND h) {
    return (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0 || (GetWindowLongPtrW(h, GWL_STYLE) & WS_BORDER);
  };
  EXPECT_TRUE(edged(edit));  // an input box by default
  f.Text1.SetBorder(BorderStyle::None);
  EXPECT_FALSE(edged(WindowOf(f.Text1)));
  // A multi-line box is a new window: it keeps the setting, and has a scroll bar only
  // when asked.
  f.Text1.SetMultiLine(true);
  EXPECT_TRUE(GetWindowLongPtrW(WindowOf(f.Text1), GWL_STYLE) & ES_MULTILINE);
  EXPECT_FALSE(GetWindowLongPtrW(WindowOf(f.Text1), GWL_STYLE) & WS_VSCROLL);
  EXPECT_FALSE(edged(WindowOf(f.Text1)));
  f.Text1.SetVerticalScrollBar(true);
  EXPECT_TRUE(GetWindowLongPtrW(WindowOf(f.Text1), GWL_STYLE) & WS_VSCROLL);
  EXPECT_TRUE(GetWindowLongPtrW(WindowOf(f.Text1), GWL_STYLE) & ES_MULTILINE);
  EXPECT_FALSE(edged(WindowOf(f.Text1)));
  f.Text1.SetBorder(BorderStyle::FixedSingle);
  EXPECT_TRUE(edged(WindowOf(f.Text1)));
  // Set before its window is made, it is there from the start.
  TextBox shown{f, "TxShown"};
  shown.SetBorder(BorderStyle::None);
  shown.Realize();
  EXPECT_FALSE(edged(WindowOf(shown)));
}

TEST_F(Win32Ui, ListViewShowsColumnsRowsChecksAndTheSortFlip) {
  TestForm& f = form.Get();
  ListView& lv = f.lv;
  lv.SetCheckBoxes(true);
  lv.AddColumn("威胁名称", 120);
  lv.AddColumn("大小", 60, Alignment::Right);
  lv.AddItem(ListItem{"b.exe", {"10 KB"}, -1, true, false, "2", {}});
  lv.AddItem(ListItem{"a.exe", {"9 KB"}, -1, false, false, "1", {}});
  HWND h = WindowOf(lv);
  HWND header = reinterpret_cast<HWND>(SendMessageW(h, LVM_GETHEADER, 0, 0));
  EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 2);
  LVCOLUMNW col{};
  wchar_t text[64] = {};
  col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  col.pszText = text;
  col.cchTextMax = 64;
  ASSERT_TRUE(SendMessageW(h, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&col)));
  EXPECT_STREQ(text, L"大小");
  EXPECT_EQ(col.cx, 60);
  EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);
  EXPECT_EQ(SendMessageW(h, LVM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(ListViewCell(h, 0, 0), L"b.exe");
  EXPECT_EQ(ListViewCell(h, 0, 1), L"10 KB");
  EXPECT_EQ((SendMessageW(h, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12, 2u);

  // A header click, as the control reports it.
  lv.onColumnClick = [&](int column) { lv.SortByColumnFlipping(column); };
  NMLISTVIEW nm{};
  nm.hdr.hwndFrom = h;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(h));
  nm.hdr.code = LVN_COLUMNCLICK;
  nm.iItem = -1;
  nm.iSubItem = 0;
  SendMessageW(WindowOf(f), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
  EXPECT_EQ(ListViewCell(h, 0, 0), L"b.exe");  // descending first
  SendMessageW(WindowOf(f), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
  EXPECT_EQ(ListViewCell(h, 0, 0), L"a.exe");
  EXPECT_EQ(lv.Item(0).tag, "1");

  // The user ticks a box and selects a row in the control.
  std::vector<int> checked;
  lv.onItemCheck = [&](int row) { checked.push_back(row); };
  LVITEMW state{};
  state.stateMask = LVIS_STATEIMAGEMASK;
  state.state = INDEXTOSTATEIMAGEMASK(2);
  SendMessageW(h, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  EXPECT_TRUE(lv.Item(0).checked);
  EXPECT_EQ(checked, (std::vector<int>{0}));
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  SendMessageW(h, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
  EXPECT_EQ(lv.SelectedRows(), (std::vector<int>{1}));
  // And the model's selection reaches the control.
  lv.SetSelected(0, true);
  EXPECT_EQ(SendMessageW(h, LVM_GETSELECTEDCOUNT, 0, 0), 2);
}

TEST_F(Win32Ui, AReleaseAfterRowsMovedUnderThePressKeepsThePressedRowSelected) {
  TestForm& f = form.Get();
  f.Show();
  ListView& lv = f.lv;
  lv.AddColumn("进程名称", 150);
  for (const char* name : {"b.exe", "d.exe", "f.exe"}) lv.AddItem(ListItem{name, {}, -1, false, false, {}, name});
  lv.SortBy(0, SortOrder::Ascending);
  std::vector<int> clickedRows;
  lv.onItemClick = [&](int row) { clickedRows.push_back(row); };
  HWND h = WindowOf(lv);
  RECT row{};
  row.left = LVIR_LABEL;
  ASSERT_TRUE(SendMessageW(h, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
  const LPARAM at = MAKELPARAM(row.left + 4, (row.top + row.bottom) / 2);
  auto selected = [&] {
    std::vector<std::string> names;
    for (int i : lv.SelectedRows()) names.push_back(lv.Item(i).text);
    return names;
  };
  // A first click chooses d.exe.
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(h, WM_LBUTTONUP, 0, at);
  ASSERT_EQ(selected(), std::vector<std::string>{"d.exe"});
  // The second press lands on d.exe; while the button is held a fill puts two rows
  // above it, and the release comes over what is now another program's row.
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  lv.AddItem(ListItem{"a.exe", {}, -1, false, false, {}, "a.exe"});
  lv.AddItem(ListItem{"c.exe", {}, -1, false, false, {}, "c.exe"});
  clickedRows.clear();
  SendMessageW(h, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(selected(), std::vector<std::string>{"d.exe"});
  EXPECT_EQ(SendMessageW(h, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
  // The click names no row: the one under the pointer is not the one pressed.
  EXPECT_TRUE(clickedRows.empty());
}

TEST_F(Win32Ui, ListBoxRowsAndSelection) {
  TestForm& f = form.Get();
  f.lst.AddItem("kernel32.dll");
  f.lst.AddItem("用户.dll");
  HWND h = WindowOf(f.lst);
  EXPECT_EQ(SendMessageW(h, LB_GETCOUNT, 0, 0), 2);
  wchar_t buf[64] = {};
  SendMessageW(h, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf));
  EXPECT_STREQ(buf, L"用户.dll");
  int clicks = 0;
  f.lst.onClick = [&] { ++clicks; };
  SendMessageW(h, LB_SETCURSEL, 1, 0);
  SendMessageW(WindowOf(f), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), LBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
  EXPECT_EQ(f.lst.ListIndex(), 1);
  EXPECT_EQ(clicks, 1);
  f.lst.Clear();
  EXPECT_EQ(SendMessageW(h, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(Win32Ui, MenuBarMirrorsTheModelAndCommandsRaiseClick) {
  TestForm& f = form.Get();
  HMENU bar = GetMenu(WindowOf(f));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  wchar_t text[64] = {};
  GetMenuStringW(bar, 0, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(text, L"文件");
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(GetMenuItemCount(file), 1);  // the hidden item is left out
  f.MnExit.SetChecked(true);
  file = GetSubMenu(GetMenu(WindowOf(f)), 0);
  EXPECT_TRUE(GetMenuState(file, 0, MF_BYPOSITION) & MF_CHECKED);
  int exits = 0;
  f.MnExit.onClick = [&] { ++exits; };
  UINT id = CommandOf(f.MnExit);
  ASSERT_NE(id, 0u);
  SendMessageW(WindowOf(f), WM_COMMAND, MAKEWPARAM(id, 0), 0);
  EXPECT_EQ(exits, 1);
  f.MnHelp.SetVisible(false);
  EXPECT_EQ(GetMenuItemCount(GetMenu(WindowOf(f))), 1);
}

TEST_F(Win32Ui, TimerTicksOnTheRealClockAndIsNeverReentered) {
  TestForm& f = form.Get();
  int ticks = 0, depth = 0, maxDepth = 0;
  f.Tmr.onTimer = [&] {
    ++ticks;
    maxDepth = std::max(maxDepth, ++depth);
    if (ticks == 1) {
      // Busy for 150 ms while letting events run: the timer's own ticks are dropped.
      DWORD until = GetTickCount() + 150;
      while (GetTickCount() < until) {
        runtime.DoEvents();
        Sleep(5);
      }
    }
    if (ticks == 4) runtime.End(0);
    --depth;
  };
  Timer watchdog{f, "Watchdog", 5000, true};
  watchdog.onTimer = [&] { runtime.End(99); };
  watchdog.FormLoadStateChanged();
  f.Tmr.SetInterval(20);
  EXPECT_EQ(runtime.Loop().Run(), 0);
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_GE(f.Tmr.DroppedTicks(), 1);
}

TEST_F(Win32Ui, MessageBoxIsModalAndKeepsTimersRunning) {
  TestForm& f = form.Get();
  f.Show();
  std::wstring seenText;
  int ticks = 0;
  f.Tmr.onTimer = [&] {
    ++ticks;
    HWND box = FindWindowW(L"#32770", L"/警告");
    if (!box) return;
    wchar_t text[256] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 256);
    seenText = text;
    PostMessageW(box, WM_COMMAND, IDNO, 0);
  };
  f.Tmr.SetInterval(50);
  MsgBoxResult answer = runtime.MsgBox("确认要还原这个文件?", MsgBoxButtons::YesNo, MsgBoxIcon::Question, "/警告");
  EXPECT_EQ(answer, MsgBoxResult::No);
  EXPECT_EQ(seenText, L"确认要还原这个文件?");
  EXPECT_GE(ticks, 1);
}

TEST_F(Win32Ui, TrayCallbackMessagesBecomeMouseEvents) {
  TrayIcon tray(runtime);
  tray.SetTip("正在实时扫描中 - Kestrix");
  std::vector<TrayMouse> seen;
  tray.onMouse = [&](TrayMouse m) { seen.push_back(m); };
  tray.Add();
  HWND w = TrayWindowOf(tray);
  ASSERT_NE(w, nullptr);
  SendMessageW(w, kTrayCallbackMessage, 1, WM_RBUTTONUP);
  SendMessageW(w, kTrayCallbackMessage, 1, WM_LBUTTONDBLCLK);
  EXPECT_EQ(seen, (std::vector<TrayMouse>{TrayMouse::RightUp, TrayMouse::LeftDoubleClick}));
  tray.Remove();
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(Win32Ui, CustomControlPaintsThroughTheCanvasAndGetsClicks) {
  TestForm& f = form.Get();
  f.Show();
  HWND h = WindowOf(f.a1);
  ASSERT_NE(h, nullptr);
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GE(f.a1->paints, 1);
  EXPECT_EQ(f.a1->paintedSize, (Size{80, 33}));
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(f.a1->clicks, 1);
  // A shaped control: clicks outside the region are not clicks.
  f.a1->Site()->SetRegion(gfx::Region::FromEllipse(gfx::Rect{0, 0, 80, 33}));
  const base::win32::OwnedRegion probe(CreateRectRgn(0, 0, 0, 0));
  EXPECT_NE(GetWindowRgn(h, probe.Get()), ERROR);
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
  SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
  EXPECT_EQ(f.a1->clicks, 1);
}

TEST_F(Win32Ui, AControlWhoseClickOpenedABoxHearsWhereThePointerIsOnceTheBoxCloses) {
  TestForm& f = form.Get();
  f.Show();
  HWND h = WindowOf(f.a1);
  RECT bounds{};
  GetWindowRect(h, &bounds);
  // The pointer rests beside the control: the box took the user's eye and hand there.
  ASSERT_TRUE(SetCursorPos(bounds.right + 30, bounds.bottom + 30));
  POINT pointer{};
  ASSERT_TRUE(GetCursorPos(&pointer));
  ASSERT_EQ(pointer.x, bounds.right + 30);
  f.Tmr.onTimer = [] {
    if (HWND box = FindWindowW(L"#32770", L"/还原")) PostMessageW(box, WM_COMMAND, IDOK, 0);
  };
  f.Tmr.SetInterval(50);
  bool boxClosed = false;
  f.a1->onClicked = [&] {
    runtime.MsgBox("文件已还原。", MsgBoxButtons::Ok, MsgBoxIcon::Information, "/还原");
    boxClosed = true;
  };
  SendMessageW(h, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  f.a1->moves.clear();
  SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  ASSERT_TRUE(boxClosed);
  ASSERT_FALSE(f.a1->moves.empty());
  const PointerEvent& last = f.a1->moves.back();
  EXPECT_EQ(last.position, (Point{bounds.right + 30 - bounds.left, bounds.bottom + 30 - bounds.top}));
  EXPECT_EQ(last.buttonsHeld, 0);
  // A click after which the pointer is still over the control moves nothing.
  f.a1->onClicked = nullptr;
  POINT centre{40, 16};
  ClientToScreen(h, &centre);
  ASSERT_TRUE(SetCursorPos(centre.x, centre.y));
  SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 16));
  f.a1->moves.clear();
  SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(40, 16));
  EXPECT_TRUE(f.a1->moves.empty());
}

TEST_F(Win32Ui, ShowHideAndTheCloseBoxUnload) {
  TestForm& f = form.Get();
  HWND h = WindowOf(f);
  EXPECT_FALSE(IsWindowVisible(h));
  f.Show();
  EXPECT_TRUE(IsWindowVisible(h));
  // The topmost band itself is not asserted: this Wine, without a window manager,
  // does not always report WS_EX_TOPMOST back.
  f.SetTopmost(true);
  EXPECT_TRUE(IsWindowVisible(h));
  f.Hide();
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_TRUE(form.IsLoaded());
  SendMessageW(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(form.IsLoaded());
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace
}  // namespace ui::win32
