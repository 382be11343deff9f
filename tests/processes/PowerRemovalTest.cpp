// The process manager window on the fake machine and the headless backend: its
// columns and rows, icons, sorting, details, terminating and hiding.
#include "processes/forms/PowerRemoval.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ProcessesFixture.h"
#include "ui/FormSlot.h"
#include "ui/Runtime.h"
#include "ui/headless/Driver.h"
#include "ui/headless/HeadlessBackend.h"
#include "views/Artwork.h"

namespace processes::testing {
namespace {

// Drives the process list window through a headless backend and a fake process table, then checks
// rows, selection, details and message boxes. Opened() shows the slot's window; a test then
// changes the fake processes or files, sends input through the driver or calls a handler itself,
// and reads the result from the controls. Tests mostly find rows by process id, kept in the item's
// tag, because sorting and refilling move them. An answer to a box is queued before the click that
// raises it, and DuringFill() comes right before the fill whose pumps it counts.
class PowerRemovalTest : public ProcessesFixture {
 protected:
  PowerRemoval& Opened() {
    PowerRemoval& window = slot.Get();
    window.Show();
    return window;
  }
  /// The rows' process ids, in list order.
  std::vector<uint32_t> ListedIds(PowerRemoval& window) {
    std::vector<uint32_t> ids;
    for (const ui::ListItem& item : window.lstView.Items()) ids.push_back(static_cast<uint32_t>(std::stoul(item.tag)));
    return ids;
  }
  // Gives -1 when the process has no row. A sort or refill can move rows, so look the number up
  // again afterwards.
  int RowOf(PowerRemoval& window, uint32_t id) {
    for (int row = 0; row < window.lstView.Count(); ++row) {
      if (window.lstView.Item(row).tag == std::to_string(id)) return row;
    }
    return -1;
  }
  /// The selected rows' process ids, in list order.
  std::vector<uint32_t> SelectedIds(PowerRemoval& window) {
    std::vector<uint32_t> ids;
    for (int row : window.lstView.SelectedRows())
      ids.push_back(static_cast<uint32_t>(std::stoul(window.lstView.Item(row).tag)));
    return ids;
  }
  /// Frame7's texts: what the details say and which file they name.
  std::vector<std::string> Details(PowerRemoval& window) {
    return {window.Label8.Caption(),  window.lblFile.Caption(),        window.Label7.Caption(),
            window.lblPath.Caption(), window.lblDescription.Caption(), window.lblCompany.Caption()};
  }
  /// Runs each input at the given DoEvents of the fill about to start (1: its first),
  /// as a user's clicks reach a window while its list fills.
  void DuringFill(std::vector<std::pair<int, std::function<void()>>> inputs) {
    // The pump count is taken before the fill starts, so an input registered at 5 runs when the
    // loop's count is fillStart_ + 5; from a start of 12 that is pump 17. Pumps between this call
    // and the fill would shift the numbering.
    fillInputs_ = std::move(inputs);
    fillStart_ = backend.GetLoop().PumpCount();
    WatchFill();
  }
  void WatchFill() {
    // The hook covers one pump, so it registers itself again while an input is waiting. Numbers
    // start at 1: an input at 0 would match no pump and keep the hook registering.
    backend.GetLoop().DuringNextPump([this] {
      const int64_t pump = backend.GetLoop().PumpCount() - fillStart_;
      bool left = false;
      for (auto& [at, input] : fillInputs_) {
        // The stored function is emptied before it is called, so it cannot run twice. The hook is
        // registered anew only after this loop, so pumps made inside an input are not matched.
        if (at == pump && input) std::exchange(input, nullptr)();
        left |= input != nullptr;
      }
      if (left) WatchFill();
    });
  }

  // Declaration order matters: runtime and driver are built from the backend, and the slot's
  // factory uses runtime. Members are destroyed in reverse, so the slot goes before the runtime
  // and the backend.
  ui::headless::Backend backend;
  ui::Runtime runtime{backend, "Kestrix"};
  ui::headless::Driver driver{backend};
  ui::FormSlot<PowerRemoval> slot{runtime, [this] { return std::make_unique<PowerRemoval>(runtime, platform); }};
  std::vector<std::pair<int, std::function<void()>>> fillInputs_;
  int64_t fillStart_ = 0;
};

TEST_F(PowerRemovalTest, LoadingListsTheProgramsUnderTwelveColumnsAndStaysOnTop) {
  const uint32_t sample = StartSample("C:\\Tools\\VersionSample.exe");
  PowerRemoval& window = Opened();
  EXPECT_EQ(window.Caption(), "强力移除工具");
  EXPECT_FALSE(window.MaxButton());
  EXPECT_TRUE(window.Topmost());
  const auto& columns = window.lstView.Columns();
  ASSERT_EQ(columns.size(), 12u);
  const char* headers[] = {"进程名称", "目录", "用户名", "描述",   "大小", "进程标识符",
                           "Base P",   "线程", "属性",   "优先权", "校验", "内存使用"};
  for (size_t c = 0; c < columns.size(); ++c) {
    EXPECT_EQ(columns[c].text, headers[c]);
    EXPECT_EQ(columns[c].width, ui::TwipsToPixels(kProcessColumns[c].widthTwips));
    EXPECT_EQ(columns[c].align, c >= 4 ? ui::Alignment::Right : ui::Alignment::Left) << headers[c];
  }
  // The whole list is compared, so an extra row, such as one for the idle process, would fail too.
  // Kestrix's own process comes first in the walk, which makes the sample row 1.
  EXPECT_EQ(ListedIds(window), (std::vector<uint32_t>{processes().CurrentProcessId(), sample}));
  const ui::ListItem& row = window.lstView.Item(1);
  EXPECT_EQ(row.text, "versionsample.exe");
  EXPECT_EQ(row.Cell(kColDescription), "Kestrix 版本样例程序");
  EXPECT_EQ(row.Cell(kColUser), "KX-HOST\\tester");
}

TEST_F(PowerRemovalTest, CopiesOfOneProgramShareTheFirstOnesIcon) {
  const gfx::Image red(16, 16, gfx::colors::Red);
  backend.SetFileIcon("C:\\Tools\\VersionSample.exe", ui::Icon::FromPixels(red));
  StartSample("C:\\Tools\\VersionSample.exe");
  StartSample("C:\\Tools\\VersionSample.exe");
  PowerRemoval& window = Opened();
  // Three rows, Kestrix and two copies, need just two images: the stock one and the one the copies
  // share.
  ASSERT_EQ(window.lstView.Count(), 3);
  // Kestrix.exe has no icon of its own: the window's stock one.
  EXPECT_EQ(window.ImageList3.Count(), 2);
  EXPECT_EQ(window.lstView.Item(1).smallIcon, window.lstView.Item(2).smallIcon);
  EXPECT_NE(window.lstView.Item(0).smallIcon, window.lstView.Item(1).smallIcon);
  EXPECT_EQ(window.ImageList3.At(window.lstView.Item(1).smallIcon).pixels.At(3, 3), gfx::colors::Red);
  EXPECT_EQ(window.ImageList3.IndexOf("#versionsample.exe"), window.lstView.Item(1).smallIcon);
}

TEST_F(PowerRemovalTest, ColumnClicksFlipTheOrderAndTheSortOutlivesARebuild) {
  // The ids are named by start order, not by file: a is b-tool.exe with 900 KB and b is a-tool.exe
  // with 20,000 KB, so ascending names put b before a.
  platform::fake::FakeProcesses::Options small = Owned(kUserSid);
  small.workingSet = 900 * 1024;
  platform::fake::FakeProcesses::Options large = Owned(kUserSid);
  large.workingSet = 20000 * 1024;
  const uint32_t a = StartSample("C:\\Tools\\b-tool.exe", small);
  const uint32_t b = StartSample("C:\\Tools\\a-tool.exe", large);
  PowerRemoval& window = Opened();
  const uint32_t self = processes().CurrentProcessId();
  ASSERT_TRUE(driver.ClickColumn(window.lstView, kColName));
  // Descending first: kestrix.exe, b-tool.exe, a-tool.exe.
  EXPECT_EQ(ListedIds(window), (std::vector<uint32_t>{self, a, b}));
  ASSERT_TRUE(driver.ClickColumn(window.lstView, kColName));
  EXPECT_EQ(ListedIds(window), (std::vector<uint32_t>{b, a, self}));
  // Another column flips again; memory sorts as text: "900 KB", "4 KB", "20,000 KB".
  ASSERT_TRUE(driver.ClickColumn(window.lstView, kColMemory));
  // The direction belongs to the list, not to a column: this third click makes it descending
  // again, and compared as text '9' beats '4' and '4' beats '2'.
  EXPECT_EQ(window.lstView.SortKey(), kColMemory);
  EXPECT_EQ(ListedIds(window), (std::vector<uint32_t>{a, self, b}));
  // c gets the same "900 KB" as a, so after the refresh the two stand together at the top, in the
  // order they were started.
  const uint32_t c = StartSample("C:\\Tools\\c-tool.exe", small);
  ASSERT_TRUE(driver.Click(window.Abutton1));
  EXPECT_TRUE(window.lstView.Sorted());
  EXPECT_EQ(ListedIds(window), (std::vector<uint32_t>{a, c, self, b}));
}

TEST_F(PowerRemovalTest, ARowClickShowsItsFileAndAFileThatWentShowsTheBox) {
  StartSample("C:\\Tools\\VersionSample.exe");
  PowerRemoval& window = Opened();
  ASSERT_TRUE(driver.ClickRow(window.lstView, 1));
  EXPECT_EQ(window.Label8.Caption(), "文件");
  EXPECT_EQ(window.Label7.Caption(), "目录");
  EXPECT_EQ(window.lblDescription.Caption(), "Kestrix 版本样例程序");
  EXPECT_EQ(window.lblCompany.Caption(), "红隼样例工作室");
  EXPECT_EQ(window.lblFile.Caption(), ": VersionSample.exe");
  EXPECT_EQ(window.lblPath.Caption(), ": C:\\Tools");
  EXPECT_TRUE(backend.Boxes().empty());

  Add("C:\\Apps\\gone.exe", "MZ");
  const uint32_t gone = processes().Start("C:\\Apps\\gone.exe", Owned(kUserSid));
  // The refresh has to come while gone.exe runs, so that it gets a row. Ending it and deleting its
  // file afterwards, without another refresh, leaves a row whose file no longer exists.
  ASSERT_TRUE(driver.Click(window.Abutton1));
  ASSERT_TRUE(processes().Terminate(gone, 0).ok());
  ASSERT_TRUE(files().Delete("C:\\Apps\\gone.exe").ok());
  ASSERT_TRUE(driver.ClickRow(window.lstView, RowOf(window, gone)));
  ASSERT_EQ(backend.Boxes().size(), 1u);
  EXPECT_EQ(backend.Boxes()[0].text, "File not found  或文件不能删除！.");
  EXPECT_EQ(backend.Boxes()[0].caption, "提醒");
  EXPECT_EQ(backend.Boxes()[0].icon, ui::MsgBoxIcon::Exclamation);
  EXPECT_EQ(window.lblFile.Caption(), "");
  EXPECT_EQ(window.lblPath.Caption(), "");
}

TEST_F(PowerRemovalTest, YesEndsEverySelectedProcessAndNoEndsNoneButRebuilds) {
  const uint32_t one = StartSample("C:\\Tools\\one.exe");
  const uint32_t two = StartSample("C:\\Tools\\two.exe");
  const uint32_t three = StartSample("C:\\Tools\\three.exe");
  const uint32_t kept = StartSample("C:\\Tools\\kept.exe");
  PowerRemoval& window = Opened();
  ASSERT_TRUE(driver.ClickRow(window.lstView, RowOf(window, one)));
  ASSERT_TRUE(driver.ClickRow(window.lstView, RowOf(window, two), true));
  ASSERT_TRUE(driver.ClickRow(window.lstView, RowOf(window, three), true));

  backend.AnswerNextBox(ui::MsgBoxResult::No);
  const uint32_t later = StartSample("C:\\Tools\\later.exe");
  ASSERT_TRUE(driver.Click(window.Abutton2));
  ASSERT_EQ(backend.Boxes().size(), 1u);
  const auto& box = backend.Boxes()[0];
  EXPECT_EQ(box.caption, " ZEQ vuru");
  EXPECT_EQ(box.buttons, ui::MsgBoxButtons::YesNo);
  EXPECT_EQ(box.icon, ui::MsgBoxIcon::Exclamation);
  // Three rows are selected, but one question covers them all, and it names just the first,
  // one.exe.
  EXPECT_EQ(box.text,
            "警告: Terminate a process can cause undesired\r\n"
            "results including loss of data and system instability. The\r\n"
            "process will not be given the chance to save its state or\r\n"
            "data before it is terminated.\r\n\r\n"
            "Are you sure you want to terminate process one.exe");
  for (uint32_t id : {one, two, three, kept}) EXPECT_TRUE(processes().IsRunning(id));
  EXPECT_NE(RowOf(window, later), -1);  // rebuilt all the same

  // For one the last argument is false, so its click drops whatever selection the rebuild kept;
  // two and three then extend it. Rows are looked up afresh because the rebuild may have moved
  // them.
  for (uint32_t id : {one, two, three}) ASSERT_TRUE(driver.ClickRow(window.lstView, RowOf(window, id), id != one));
  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  ASSERT_TRUE(driver.Click(window.Abutton2));
  for (uint32_t id : {one, two, three}) {
    EXPECT_FALSE(processes().IsRunning(id));
    EXPECT_EQ(processes().ExitCodeOf(id), 0u);
    EXPECT_EQ(RowOf(window, id), -1);
  }
  EXPECT_TRUE(processes().IsRunning(kept));
}

TEST_F(PowerRemovalTest, TerminateSparesAnIdThatChangedHandsAndKestrixItself) {
  const uint32_t victim = StartSample("C:\\Tools\\VersionSample.exe");
  PowerRemoval& window = Opened();
  ASSERT_TRUE(driver.ClickRow(window.lstView, RowOf(window, victim)));
  // Kestrix's own process is selected together with the victim, so Yes covers both. They are
  // spared for different reasons: one id has a new owner, the other is the current process.
  ASSERT_TRUE(driver.ClickRow(window.lstView, RowOf(window, processes().CurrentProcessId()), true));
  // While the warning is up the program ends and its id goes to another one.
  backend.AnswerNextBox(ui::headless::BoxAnswer{
      ui::MsgBoxResult::Yes, 0,
      [&] { ASSERT_TRUE(processes().ReuseId(victim, "C:\\Windows\\notepad.exe", Owned(kUserSid))); }});
  // The callback queued above runs only once the click raises the box, so notepad.exe is in the
  // file system by the time the id is handed to it.
  Add("C:\\Windows\\notepad.exe", "MZ notepad");
  ASSERT_TRUE(driver.Click(window.Abutton2));
  EXPECT_TRUE(processes().IsRunning(victim));
  EXPECT_TRUE(processes().IsRunning(processes().CurrentProcessId()));
  const int row = RowOf(window, victim);
  ASSERT_NE(row, -1);
  EXPECT_EQ(window.lstView.Item(row).text, "notepad.exe");
}

TEST_F(PowerRemovalTest, ExitHidesAndReopeningShowsTheListWithoutARebuild) {
  StartSample("C:\\Tools\\VersionSample.exe");
  PowerRemoval& window = Opened();
  // Counting walks of the process table tells a reopened window from a refilled one: the number
  // has to stay the same across Exit and Show.
  const int walks = processes().snapshots;
  ASSERT_TRUE(driver.Click(window.Abutton6));
  EXPECT_FALSE(window.Visible());
  StartSample("C:\\Tools\\later.exe");
  slot->Show();
  EXPECT_TRUE(window.Visible());
  EXPECT_EQ(processes().snapshots, walks);
  EXPECT_EQ(window.lstView.Count(), 2);
  // "刷新" rebuilds; "属性" does nothing.
  ASSERT_TRUE(driver.Click(window.Abutton3));
  EXPECT_EQ(window.lstView.Count(), 2);
  ASSERT_TRUE(driver.Click(window.Abutton1));
  EXPECT_EQ(window.lstView.Count(), 3);
}

TEST_F(PowerRemovalTest, ARefreshDuringAFillTakesOverWithoutDoubledRows) {
  for (int i = 0; i < 5; ++i) StartSample("C:\\Tools\\tool" + std::to_string(i) + ".exe");
  PowerRemoval& window = Opened();
  bool clicked = false;
  // The outer hook runs in the fill's first pump and registers the inner one, so the refresh comes
  // in the second pump, while BuildProcessList is still on the stack. The newer fill thus runs
  // inside the older.
  backend.GetLoop().DuringNextPump([&] {
    backend.GetLoop().DuringNextPump([&] {
      clicked = true;
      window.Abutton1_Click();
    });
  });
  window.BuildProcessList();
  EXPECT_TRUE(clicked);
  // Five tools and Kestrix make six rows. Had both fills added rows, ids would repeat and show up
  // as equal neighbours once sorted.
  EXPECT_EQ(window.lstView.Count(), 6);
  std::vector<uint32_t> ids = ListedIds(window);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

TEST_F(PowerRemovalTest, ASelectedProcessStaysSelectedThroughARefreshWhereverItsRowGoes) {
  const uint32_t tool = StartSample("C:\\Tools\\m-tool.exe");
  PowerRemoval& window = Opened();
  ASSERT_TRUE(driver.ClickColumn(window.lstView, kColName));
  ASSERT_TRUE(driver.ClickRow(window.lstView, RowOf(window, tool)));
  const std::vector<std::string> shown = Details(window);
  ASSERT_EQ(shown[1], ": m-tool.exe");
  // Descending by name: the new program's row comes above, the chosen one moves down.
  StartSample("C:\\Tools\\z-tool.exe");
  // m-tool.exe stands at row 0 here, above kestrix.exe, because the refresh has not run yet.
  // Afterwards z-tool.exe takes row 0 and m-tool.exe row 1.
  const int before = RowOf(window, tool);
  ASSERT_TRUE(driver.Click(window.Abutton1));
  EXPECT_EQ(RowOf(window, tool), before + 1);
  EXPECT_EQ(SelectedIds(window), std::vector<uint32_t>{tool});
  EXPECT_EQ(Details(window), shown);
}

TEST_F(PowerRemovalTest, AnIdTakenOverByAnotherProgramIsNotTheSelectedProcess) {
  const uint32_t tool = StartSample("C:\\Tools\\m-tool.exe");
  PowerRemoval& window = Opened();
  ASSERT_TRUE(driver.ClickRow(window.lstView, RowOf(window, tool)));
  Add("C:\\Windows\\notepad.exe", "MZ notepad");
  // The id stays the same while the program behind it changes, so a selection restored by id alone
  // would pick notepad.exe.
  ASSERT_TRUE(processes().ReuseId(tool, "C:\\Windows\\notepad.exe", Owned(kUserSid)));
  ASSERT_TRUE(driver.Click(window.Abutton1));
  ASSERT_NE(RowOf(window, tool), -1);
  EXPECT_EQ(window.lstView.Item(RowOf(window, tool)).text, "notepad.exe");
  EXPECT_TRUE(SelectedIds(window).empty());
  EXPECT_EQ(Details(window), (std::vector<std::string>{"", "", "", "", "", ""}));
}

TEST_F(PowerRemovalTest, EndingTheShownProcessClearsItsDetailsAndLeavesNothingSelected) {
  const uint32_t victim = StartSample("C:\\Tools\\VersionSample.exe");
  const uint32_t kept = StartSample("C:\\Tools\\kept.exe");
  PowerRemoval& window = Opened();
  ASSERT_TRUE(driver.ClickRow(window.lstView, RowOf(window, victim)));
  ASSERT_EQ(window.lblDescription.Caption(), "Kestrix 版本样例程序");
  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  ASSERT_TRUE(driver.Click(window.Abutton2));
  ASSERT_FALSE(processes().IsRunning(victim));
  EXPECT_EQ(Details(window), (std::vector<std::string>{"", "", "", "", "", ""}));
  EXPECT_TRUE(SelectedIds(window).empty());
  // With nothing selected "终止" ends nothing.
  ASSERT_TRUE(driver.Click(window.Abutton2));
  EXPECT_TRUE(processes().IsRunning(kept));
  // The one box is from the first 终止; with nothing selected the second click asks nothing.
  EXPECT_EQ(backend.Boxes().size(), 1u);
}

TEST_F(PowerRemovalTest, AChoiceMadeWhileTheSortedListRefillsStaysWithItsProcess) {
  // The walk's order: the idle process (not listed), Kestrix, then these.
  std::map<std::string, uint32_t> id;
  // With names descending, kestrix.exe stays on top, since "ke" sorts after "k.", and each tool
  // goes in at row 1. The full list reads kestrix, k, i, g, e, c.
  for (const char* name : {"c", "e", "g", "i", "k"}) id[name] = StartSample(std::string("C:\\Tools\\") + name + ".exe");
  id["kestrix"] = processes().CurrentProcessId();
  PowerRemoval& window = Opened();
  // Descending by name: each tool's row goes in above the ones listed before it.
  ASSERT_TRUE(driver.ClickColumn(window.lstView, kColName));
  // row is captured by value because the parameter is gone when clickRow returns, while the click
  // runs later, inside the fill. It counts in the half-filled list: row 1 is e.exe at the 5th pump
  // and c.exe at the 4th.
  auto clickRow = [&](int row) { return [&, row] { ASSERT_TRUE(driver.ClickRow(window.lstView, row)); }; };
  struct Case {
    const char* name;
    /// Chosen before the fill.
    const char* before;
    /// The user's input, at the fill's n-th DoEvents (at the 5th the list holds
    /// kestrix.exe, e.exe and c.exe).
    std::vector<std::pair<int, std::function<void()>>> input;
    /// Selected and shown once the list is full.
    const char* after;
  };
  // In the last case k.exe is selected beforehand and is walked last, so c.exe is chosen while
  // k.exe has no row. When k.exe is listed again, its old selection must not come back.
  const Case cases[] = {
      {"a row chosen during the fill", "kestrix", {{5, clickRow(1)}}, "e"},
      // "刷新" once more after the choice: the newer fill finds the process again.
      {"a choice, then 刷新", "kestrix", {{5, clickRow(1)}, {6, [&] { window.Abutton1_Click(); }}}, "e"},
      // The choice replaces the one made before the fill, which is listed later.
      {"a choice before the earlier one is listed again", "k", {{4, clickRow(1)}}, "c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(driver.ClickRow(window.lstView, RowOf(window, id[c.before])));
    DuringFill(c.input);
    window.BuildProcessList();
    EXPECT_EQ(window.lstView.Count(), 6);
    EXPECT_EQ(SelectedIds(window), std::vector<uint32_t>{id[c.after]});
    EXPECT_EQ(window.lblFile.Caption(), std::string(": ") + c.after + ".exe");
  }
}

}  // namespace
}  // namespace processes::testing
