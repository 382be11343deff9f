// The scan panel on the fake machine: a scan of a small tree, the stop click during
// a scan, a missing folder, browsing, and delete, quarantine and tick-all on the rows.
#include <functional>
#include <string>
#include <vector>

#include "PanelFixture.h"
#include "base/Throttle.h"
#include "support/LoggedEvents.h"

namespace app::testing {
namespace {

constexpr const char* kDone = "病毒扫描完成 !";
constexpr const char* kWhen = "周一, 15/01/2024 09:30:00";

class ScanPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    const std::string a = Filled('A');
    const std::string ff = Filled('\xFF');
    InstallRecords(
        {{"Worm.FF.One", FingerprintOf(ff)}, {"Trojan.A", FingerprintOf(a)}, {"Worm.FF.Two", FingerprintOf(ff)}});
    // Listed by name ignoring case: a.txt b.exe c.dat notes.doc sub z.exe.
    AddFile("C:\\Scan\\a.txt", Filled('\xFF', 552));  // 23,552 bytes: 23 KB
    AddFile("C:\\Scan\\b.exe", a);                    // 23,000 bytes: 22.46 KB
    AddFile("C:\\Scan\\c.dat", a);                    // a type the scan passes over
    AddFile("C:\\Scan\\notes.doc", "plain words");
    AddFile("C:\\Scan\\sub\\d.com", Filled('A', 40));  // 23,040 bytes: 22.5 KB
    AddFile("C:\\Scan\\sub\\deeper\\e.scr", ff);
    ASSERT_TRUE(platform.fakeFiles().AddFolder("C:\\Scan\\z.exe").ok());
    StartUp();
    z = &OpenMainWindow();
    ASSERT_TRUE(driver.Click(z->a1));
  }

  void Scan(const std::string& folder) {
    ASSERT_TRUE(driver.Type(z->scanPanel.Text1, folder));
    ASSERT_TRUE(driver.Click(z->scanPanel.Command2));
  }
  /// Each row as "threat | location".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (const ui::ListItem& item : z->scanPanel.ListView1.Items()) rows.push_back(item.text + " | " + item.Cell(1));
    return rows;
  }
  std::vector<int> CheckedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < z->scanPanel.ListView1.Count(); ++i)
      if (z->scanPanel.ListView1.Item(i).checked) rows.push_back(i);
    return rows;
  }
  std::string Counts() const {
    return z->scanPanel.JumlahFile.Caption() + "/" + z->scanPanel.JumlahDirectori.Caption();
  }

  ZEQ* z = nullptr;
};

const std::vector<std::string> kAllRows = {
    "Worm.FF.One | C:\\Scan\\a.txt",
    "Worm.FF.Two | C:\\Scan\\a.txt",
    "Trojan.A | C:\\Scan\\b.exe",
    "Trojan.A | C:\\Scan\\sub\\d.com",
    "Worm.FF.One | C:\\Scan\\sub\\deeper\\e.scr",
    "Worm.FF.Two | C:\\Scan\\sub\\deeper\\e.scr",
};

TEST_F(ScanPanelTest, ListsEveryDetectionInWalkOrderWithItsColumnsAndCounts) {
  Scan("C:\\Scan");
  std::vector<std::string> rows;
  for (const ui::ListItem& item : z->scanPanel.ListView1.Items()) {
    ASSERT_EQ(item.subItems.size(), 4u);
    rows.push_back(item.text + " | " + item.subItems[0] + " | " + item.subItems[1] + " | " + item.subItems[2] + " | " +
                   item.subItems[3] + " | icon " + std::to_string(item.smallIcon));
    EXPECT_FALSE(item.checked);
    EXPECT_FALSE(item.selected);
  }
  const std::string w = kWhen;
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "Worm.FF.One | C:\\Scan\\a.txt | Detected | " + w + " | 23 KB | icon 2",
                      "Worm.FF.Two | C:\\Scan\\a.txt | Detected | " + w + " | 23 KB | icon 2",
                      "Trojan.A | C:\\Scan\\b.exe | Detected | " + w + " | 22.46 KB | icon 2",
                      "Trojan.A | C:\\Scan\\sub\\d.com | Detected | " + w + " | 22.5 KB | icon 2",
                      "Worm.FF.One | C:\\Scan\\sub\\deeper\\e.scr | Detected | " + w + " | 22.46 KB | icon 2",
                      "Worm.FF.Two | C:\\Scan\\sub\\deeper\\e.scr | Detected | " + w + " | 22.46 KB | icon 2",
                  }));
  // Nine objects (six in the folder, two in sub, one in deeper; the folders sub,
  // deeper and z.exe among them) and three folders.
  EXPECT_EQ(Counts(), "9/3");
  EXPECT_EQ(z->scanPanel.Label59.Caption(), "9 [ 3 ]");
  EXPECT_EQ(z->scanPanel.lblScan.Caption(), "C:\\Scan\\sub\\deeper\\e.scr");
  EXPECT_EQ(z->scanPanel.lblVir.Caption(), "6 病毒");
  EXPECT_EQ(z->scanPanel.Command2->Caption(), "扫描");
  EXPECT_EQ(z->scanPanel.lblFile.Caption(), "");
  for (const ui::Label* strip : {&z->scanPanel.lblCount, &z->scanPanel.lblFound, &z->scanPanel.lblCleaned})
    EXPECT_EQ(strip->Caption(), "0");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Box(kDone, "Kestrix", ui::MsgBoxIcon::Information)}));
  std::vector<platform::fake::FakeShell::Tone> tones;
  for (int i = 0; i < 6; ++i) tones.insert(tones.end(), {{800, 80}, {500, 80}});
  EXPECT_EQ(platform.fakeShell().beeps, tones);

  // A second scan starts from an empty list and counts from zero.
  Scan("C:\\Scan");
  EXPECT_EQ(Rows(), kAllRows);
  EXPECT_EQ(Counts(), "9/3");
}

class ScanPacePanelTest : public ScanPanelTest {
 protected:
  /// C:\Pace: f00.txt to f19.txt, of which f07.txt and f13.txt hold Trojan.A.
  void AddPaceTree() {
    for (int i = 0; i < 20; ++i) {
      const std::string name = std::string("C:\\Pace\\f") + (i < 10 ? "0" : "") + std::to_string(i) + ".txt";
      AddFile(name, i == 7 || i == 13 ? Filled('A') : std::string("plain words"));
    }
  }
  /// Scans C:\Pace and returns what each pump of the walk saw as "lblScan | Label59 |
  /// rows", and the labels after it as the last line.
  std::vector<std::string> PumpsOfWalk() {
    std::vector<std::string> seen;
    std::function<void()> look = [&] {
      if (z->scanPanel.Command2->Caption() == "停止") seen.push_back(Shown());
      loop().DuringNextPump(look);
    };
    loop().DuringNextPump(look);
    Scan("C:\\Pace");
    seen.push_back("after: " + Shown());
    return seen;
  }
  std::string Shown() const {
    return z->scanPanel.lblScan.Caption() + " | " + z->scanPanel.Label59.Caption() + " | " +
           std::to_string(z->scanPanel.ListView1.Count());
  }
};

TEST_F(ScanPacePanelTest, LabelsWaitForThePaceButAThreatAndTheEndAreShownAtOnce) {
  AddPaceTree();
  // The clock stands still: after the first tick only the threats make the walk draw
  // its labels and let the window's events run, each at the entry that found it.
  EXPECT_EQ(PumpsOfWalk(), (std::vector<std::string>{
                               " |  | 0",
                               "C:\\Pace\\f07.txt | 8 [ 0 ] | 1",
                               "C:\\Pace\\f13.txt | 14 [ 0 ] | 2",
                               "after: C:\\Pace\\f19.txt | 20 [ 0 ] | 2",
                           }));
  EXPECT_EQ(z->scanPanel.lblVir.Caption(), "2 病毒");
}

TEST_F(ScanPacePanelTest, AtTheScreensPaceEveryEntryIsShown) {
  AddPaceTree();
  // A pause of the pace between pumps: every entry is drawn as it is reached.
  loop().SetPumpTimeStep(base::Throttle::kScreenPaceMs);
  std::vector<std::string> entries;
  for (const std::string& seen : PumpsOfWalk()) {
    const std::string path = seen.substr(0, seen.find(" | "));
    if (entries.empty() || entries.back() != path) entries.push_back(path);
  }
  loop().SetPumpTimeStep(0);
  std::vector<std::string> expected = {""};
  for (int i = 0; i < 20; ++i)
    expected.push_back(std::string("C:\\Pace\\f") + (i < 10 ? "0" : "") + std::to_string(i) + ".txt");
  expected.push_back("after: " + expected.back());
  EXPECT_EQ(entries, expected);
}

struct StopCase {
  const char* name;
  /// When the second click comes: the panel as it stands and the pumps since the first click.
  std::function<bool(const ZEQ&, int64_t)> when;
  /// Text1 is emptied before the stop click.
  bool clearText1;
  std::vector<std::string> rows;
  std::string counts;     ///< JumlahFile/JumlahDirectori as the stop writes them
  std::string lastEntry;  ///< lblScan: the walk looks at no entry after the stop
};

TEST_F(ScanPanelTest, ASecondClickStopsTheScanAndEachClickShowsItsBox) {
  auto at = [](const char* path) {
    return [path](const ZEQ& zeq, int64_t) { return zeq.scanPanel.lblScan.Caption() == path; };
  };
  const StopCase cases[] = {
      {"in the entry pass",
       at("C:\\Scan\\b.exe"),
       false,
       {kAllRows[0], kAllRows[1], kAllRows[2]},
       "2/2",
       "C:\\Scan\\b.exe"},
      {"with Text1 emptied",
       at("C:\\Scan\\b.exe"),
       true,
       {kAllRows[0], kAllRows[1], kAllRows[2]},
       "2/2",
       "C:\\Scan\\b.exe"},
      // The folder pass runs to its end, but no entry is looked at after it.
      {"in the folder pass", [](const ZEQ&, int64_t pumps) { return pumps == 1; }, false, {}, "0/0", ""},
      {"in a subfolder",
       at("C:\\Scan\\sub\\d.com"),
       false,
       {kAllRows[0], kAllRows[1], kAllRows[2], kAllRows[3]},
       "7/3",
       "C:\\Scan\\sub\\d.com"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    backend.ClearBoxes();
    platform.fakeShell().beeps.clear();
    z->scanPanel.lblScan.SetCaption("");
    z->scanPanel.JumlahFile.SetCaption("-");
    z->scanPanel.JumlahDirectori.SetCaption("-");
    ASSERT_TRUE(driver.Type(z->scanPanel.Text1, "C:\\Scan"));

    const int64_t start = loop().PumpCount();
    AtPumpWhen([&] { return c.when(*z, loop().PumpCount() - start); },
               [&] {
                 if (c.clearText1) {
                   ASSERT_TRUE(driver.Type(z->scanPanel.Text1, ""));
                 }
                 ASSERT_TRUE(driver.Click(z->scanPanel.Command2));
               });
    // The stop's box: shown at once, while the first click's walk waits.
    std::string duringBox;
    backend.AnswerNextBox(ui::headless::BoxAnswer{ui::MsgBoxResult::Ok, 0, [&] {
                                                    duringBox = z->scanPanel.Command2->Caption() + " " + Counts() +
                                                                " " + std::to_string(z->scanPanel.ListView1.Count());
                                                  }});
    ASSERT_TRUE(driver.Click(z->scanPanel.Command2));

    EXPECT_EQ(duringBox, "扫描 " + c.counts + " " + std::to_string(c.rows.size()));
    // Then the first click ends its walk and shows the box again.
    EXPECT_EQ(Boxes(), (std::vector<std::string>(2, Box(kDone, "Kestrix", ui::MsgBoxIcon::Information))));
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(z->scanPanel.lblScan.Caption(), c.lastEntry);
    EXPECT_EQ(platform.fakeShell().beeps.size(), 2 * c.rows.size());
    // The labels keep the stopped walk's counts.
    EXPECT_EQ(Counts(), c.counts);
    EXPECT_EQ(z->scanPanel.Command2->Caption(), "扫描");
  }
  // Stopped scans leave the panel ready for a whole one.
  backend.ClearBoxes();
  Scan("C:\\Scan");
  EXPECT_EQ(Rows(), kAllRows);
  EXPECT_EQ(Counts(), "9/3");
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ScanPanelTest, AFolderThatIsNotThereGetsTheBoxAndChangesNothing) {
  Scan("C:\\Scan");
  const std::string label59 = z->scanPanel.Label59.Caption();
  const char* folders[] = {"", "C:\\Nowhere", "C:\\Scan\\b.exe"};
  for (const char* folder : folders) {
    SCOPED_TRACE(folder);
    backend.ClearBoxes();
    platform.fakeShell().beeps.clear();
    Scan(folder);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Box("路径未找到！ !", "Kestrix", ui::MsgBoxIcon::Critical)}));
    EXPECT_EQ(Rows(), kAllRows);
    EXPECT_EQ(Counts(), "9/3");
    EXPECT_EQ(z->scanPanel.Label59.Caption(), label59);
    EXPECT_EQ(z->scanPanel.Command2->Caption(), "扫描");
    EXPECT_TRUE(platform.fakeShell().beeps.empty());
  }
}

TEST_F(ScanPanelTest, BrowsePutsTheChosenFolderIntoText1) {
  ASSERT_TRUE(driver.Type(z->scanPanel.Text1, "C:\\Before"));
  ASSERT_TRUE(driver.Click(z->scanPanel.Command5));  // cancelled: nothing scripted
  EXPECT_EQ(z->scanPanel.Text1.Text(), "C:\\Before");
  backend.AnswerNextFolderPicker("C:\\Scan\\sub");
  ASSERT_TRUE(driver.Click(z->scanPanel.Command5));
  EXPECT_EQ(z->scanPanel.Text1.Text(), "C:\\Scan\\sub");
  EXPECT_EQ(backend.FolderPickerTitles(), (std::vector<std::string>(2, "选择路径 / 目录执行扫描 :")));
  EXPECT_TRUE(z->scanPanel.Command2.Enabled());
  ASSERT_TRUE(driver.Click(z->scanPanel.Command2));
  EXPECT_EQ(Rows(), (std::vector<std::string>{kAllRows[3], kAllRows[4], kAllRows[5]}));
}

TEST_F(ScanPanelTest, DeleteRemovesTheSelectedRowsAndTheirFilesOnly) {
  ASSERT_TRUE(platform.files().SetAttributes("C:\\Scan\\b.exe", platform::attr::ReadOnly).ok());
  Scan("C:\\Scan");
  // Every row ticked; two selected, one of them a file held open by another program.
  ASSERT_TRUE(driver.SetChecked(z->scanPanel.Check1, true));
  ASSERT_TRUE(platform.fakeFiles().Lock("C:\\Scan\\sub\\deeper\\e.scr").ok());
  ASSERT_TRUE(driver.ClickRow(z->scanPanel.ListView1, 2));
  ASSERT_TRUE(driver.ClickRow(z->scanPanel.ListView1, 4, true));
  backend.ClearBoxes();
  ASSERT_TRUE(driver.Click(z->scanPanel.C));

  EXPECT_FALSE(Exists("C:\\Scan\\b.exe"));
  // The held file stays, but its row goes like the others.
  EXPECT_TRUE(Exists("C:\\Scan\\sub\\deeper\\e.scr"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{kAllRows[0], kAllRows[1], kAllRows[3], kAllRows[5]}));
  EXPECT_EQ(CheckedRows(), (std::vector<int>{0, 1, 2, 3}));
  for (const char* kept : {"C:\\Scan\\a.txt", "C:\\Scan\\sub\\d.com"}) EXPECT_TRUE(Exists(kept)) << kept;
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(z->scanPanel.lblVir.Caption(), "4 病毒");

  // Nothing selected: nothing happens.
  ASSERT_TRUE(driver.Click(z->scanPanel.C));
  EXPECT_EQ(z->scanPanel.ListView1.Count(), 4);
}

TEST_F(ScanPanelTest, QuarantineMovesTheCheckedRowsFilesOnly) {
  Scan("C:\\Scan");
  const uint32_t running = platform.fakeProcesses().Start("C:\\Scan\\b.exe");
  ASSERT_TRUE(driver.CheckRow(z->scanPanel.ListView1, 2, true));
  ASSERT_TRUE(driver.CheckRow(z->scanPanel.ListView1, 3, true));
  ASSERT_TRUE(driver.ClickRow(z->scanPanel.ListView1, 0));  // selected, not checked
  backend.ClearBoxes();
  ASSERT_TRUE(driver.Click(z->scanPanel.Abutton4));

  const std::string moved = Box(" 病毒已成功移动到隔离目录！ ", "Kestrix", ui::MsgBoxIcon::Information);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{moved, moved}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{kAllRows[0], kAllRows[1], kAllRows[4], kAllRows[5]}));
  // The program running b.exe was ended so that its file could be taken.
  EXPECT_FALSE(platform.fakeProcesses().IsRunning(running));
  EXPECT_FALSE(Exists("C:\\Scan\\b.exe"));
  EXPECT_FALSE(Exists("C:\\Scan\\sub\\d.com"));
  EXPECT_TRUE(Exists("C:\\Scan\\a.txt"));
  const std::vector<std::string> items = {"b.exe.exe.zeq", "d.com.com.zeq"};
  EXPECT_EQ(FolderNames("C:\\Kestrix\\Quarantine"), items);
  // The quarantine panel's list shows them at once; nothing is logged.
  EXPECT_EQ(z->quarantinePanel.Qrtna.Items(), items);
  EXPECT_EQ(LogText(), "");
  EXPECT_EQ(z->scanPanel.lblVir.Caption(), "4 病毒");

  // Nothing checked any more: nothing happens.
  backend.ClearBoxes();
  ASSERT_TRUE(driver.Click(z->scanPanel.Abutton4));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ScanPanelTest, QuarantineKeepsTheRowsWhoseFilesAreGone) {
  Scan("C:\\Scan");
  // Both rows of a.txt, and d.com after its file was deleted elsewhere.
  for (int row : {0, 1, 3}) ASSERT_TRUE(driver.CheckRow(z->scanPanel.ListView1, row, true));
  ASSERT_TRUE(platform.files().Delete("C:\\Scan\\sub\\d.com").ok());
  backend.ClearBoxes();
  ASSERT_TRUE(driver.Click(z->scanPanel.Abutton4));

  const std::string failed = Box("病毒标识失败 !", "Kestrix", ui::MsgBoxIcon::None);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         Box(" 病毒已成功移动到隔离目录！ ", "Kestrix", ui::MsgBoxIcon::Information), failed, failed}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{kAllRows[1], kAllRows[2], kAllRows[3], kAllRows[4], kAllRows[5]}));
  EXPECT_EQ(CheckedRows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(FolderNames("C:\\Kestrix\\Quarantine"), (std::vector<std::string>{"a.txt.txt.zeq"}));
}

TEST_F(ScanPanelTest, QuarantineTakesOnlyTheFileThatMatchedAndSaysWhatItKept) {
  Scan("C:\\Scan");
  // After the scan: b.exe is held by a program that lets it be read but not deleted,
  // and the folder of d.com is swapped for a link to a folder with a copy of it.
  ASSERT_TRUE(platform.fakeFiles().HoldOpen("C:\\Scan\\b.exe").ok());
  AddFile("C:\\Elsewhere\\d.com", Filled('A', 40));
  ASSERT_TRUE(platform.files().Rename("C:\\Scan\\sub", "C:\\Scan\\old").ok());
  ASSERT_TRUE(platform.fakeFiles().AddLink("C:\\Scan\\sub", "C:\\Elsewhere").ok());
  ASSERT_TRUE(driver.CheckRow(z->scanPanel.ListView1, 2, true));
  ASSERT_TRUE(driver.CheckRow(z->scanPanel.ListView1, 3, true));
  backend.ClearBoxes();
  ASSERT_TRUE(driver.Click(z->scanPanel.Abutton4));

  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{
                Box("已复制到隔离目录 (b.exe.exe.zeq)，但原文件无法删除: Permission denied", "错误",
                    ui::MsgBoxIcon::Critical),
                Box("未隔离: 该位置已不是扫描时发现的文件 (a link has taken the place of a folder on its path)", "错误",
                    ui::MsgBoxIcon::Critical)}));
  // Both rows stay with their files; the copy of b.exe is listed at once.
  EXPECT_EQ(Rows(), kAllRows);
  EXPECT_TRUE(Exists("C:\\Scan\\b.exe"));
  EXPECT_TRUE(Exists("C:\\Scan\\old\\d.com"));
  EXPECT_TRUE(Exists("C:\\Elsewhere\\d.com"));
  EXPECT_EQ(FolderNames("C:\\Kestrix\\Quarantine"), (std::vector<std::string>{"b.exe.exe.zeq"}));
  EXPECT_EQ(z->quarantinePanel.Qrtna.Items(), (std::vector<std::string>{"b.exe.exe.zeq"}));
}

TEST_F(ScanPanelTest, QuarantineRemovesItsOwnRowsWhenTheListChangedMeanwhile) {
  Scan("C:\\Scan");
  ASSERT_TRUE(driver.CheckRow(z->scanPanel.ListView1, 2, true));
  ASSERT_TRUE(driver.CheckRow(z->scanPanel.ListView1, 4, true));
  // While the first file is being taken, the user deletes the first row.
  AtPumpWhen([] { return true; },
             [&] {
               ASSERT_TRUE(driver.ClickRow(z->scanPanel.ListView1, 0));
               ASSERT_TRUE(driver.Click(z->scanPanel.C));
             });
  ASSERT_TRUE(driver.Click(z->scanPanel.Abutton4));
  EXPECT_EQ(Rows(), (std::vector<std::string>{kAllRows[1], kAllRows[3], kAllRows[5]}));
  EXPECT_EQ(FolderNames("C:\\Kestrix\\Quarantine"), (std::vector<std::string>{"b.exe.exe.zeq", "e.scr.scr.zeq"}));
  EXPECT_TRUE(Exists("C:\\Scan\\sub\\d.com"));
}

TEST_F(ScanPanelTest, TickAllSetsOrClearsEveryCheckMarkAndLeavesTheSelection) {
  Scan("C:\\Scan");
  ASSERT_TRUE(driver.ClickRow(z->scanPanel.ListView1, 1));
  ASSERT_TRUE(driver.ClickRow(z->scanPanel.ListView1, 3, true));
  ASSERT_TRUE(driver.CheckRow(z->scanPanel.ListView1, 5, true));
  const std::vector<int> all = {0, 1, 2, 3, 4, 5};
  ASSERT_TRUE(driver.SetChecked(z->scanPanel.Check1, true));
  EXPECT_EQ(CheckedRows(), all);
  ASSERT_TRUE(driver.CheckRow(z->scanPanel.ListView1, 0, false));
  ASSERT_TRUE(driver.SetChecked(z->scanPanel.Check1, false));
  EXPECT_TRUE(CheckedRows().empty());
  ASSERT_TRUE(driver.SetChecked(z->scanPanel.Check1, true));
  EXPECT_EQ(CheckedRows(), all);
  EXPECT_EQ(z->scanPanel.ListView1.SelectedRows(), (std::vector<int>{1, 3}));
}

TEST_F(ScanPanelTest, ClosingTheWindowDuringAScanEndsTheWalk) {
  ASSERT_TRUE(driver.Type(z->scanPanel.Text1, "C:\\Scan"));
  AtPumpWhen([&] { return z->scanPanel.lblScan.Caption() == "C:\\Scan\\b.exe"; },
             [&] { ASSERT_TRUE(driver.Close(*z)); });
  ASSERT_TRUE(driver.Click(z->scanPanel.Command2));
  EXPECT_FALSE(app.MainWindow().IsLoaded());
  EXPECT_FALSE(app.Runtime().EndRequested());
  // Three detections before the close; nothing after it, and no box for a closed window.
  EXPECT_EQ(platform.fakeShell().beeps.size(), 6u);
  EXPECT_TRUE(backend.Boxes().empty());
  loop().RunPending();
  // The next showing starts afresh.
  ZEQ& fresh = OpenMainWindow();
  EXPECT_EQ(fresh.scanPanel.ListView1.Count(), 0);
  EXPECT_EQ(fresh.scanPanel.Command2->Caption(), "扫描");
}

// Every detection is an event of the system's log (Windows: the Application log), and
// so is what each quarantine gave, a file left in place as a failure.
TEST_F(ScanPanelTest, DetectionsAndQuarantinesAreEventsOfTheSystemLog) {
  std::vector<platform::LogEntry>& entries = platform.fakeEventLog().entries;
  entries.clear();
  Scan("C:\\Scan");
  EXPECT_EQ(testing_support::LoggedEvents(entries),
            (std::vector<std::string>{
                "1000 found | C:\\Scan\\a.txt | Worm.FF.One |  | found | ",
                "1000 found | C:\\Scan\\a.txt | Worm.FF.Two |  | found | ",
                "1000 found | C:\\Scan\\b.exe | Trojan.A |  | found | ",
                "1000 found | C:\\Scan\\sub\\d.com | Trojan.A |  | found | ",
                "1000 found | C:\\Scan\\sub\\deeper\\e.scr | Worm.FF.One |  | found | ",
                "1000 found | C:\\Scan\\sub\\deeper\\e.scr | Worm.FF.Two |  | found | ",
            }));
  entries.clear();
  ASSERT_TRUE(platform.fakeFiles().HoldOpen("C:\\Scan\\b.exe").ok());
  ASSERT_TRUE(driver.CheckRow(z->scanPanel.ListView1, 2, true));
  ASSERT_TRUE(driver.CheckRow(z->scanPanel.ListView1, 3, true));
  ASSERT_TRUE(driver.Click(z->scanPanel.Abutton4));
  EXPECT_EQ(testing_support::LoggedEvents(entries),
            (std::vector<std::string>{
                "1004 failed | C:\\Scan\\b.exe | Trojan.A | b.exe.exe.zeq | copied-original-kept | ",
                "1001 quarantined | C:\\Scan\\sub\\d.com | Trojan.A | d.com.com.zeq | quarantined | ",
            }));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].severity, platform::LogSeverity::Error);
  EXPECT_EQ(testing_support::FieldOf(entries[1], "fingerprint"), testing_support::FieldOf(entries[0], "fingerprint"));
}

}  // namespace
}  // namespace app::testing
