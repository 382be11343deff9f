// The firewall window and the connection alert on the headless backend and the fake
// machine: the list and its columns, the timer's refresh, the scan's alerts and the
// rule store's boxes, blocking, and the window's life.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "firewall/forms/FireDetect.h"
#include "firewall/forms/Firewall.h"
#include "platform/fake/FakePlatform.h"
#include "signatures/engine/Fingerprint.h"
#include "ui/FormSlot.h"
#include "ui/Runtime.h"
#include "ui/headless/Driver.h"
#include "ui/headless/HeadlessBackend.h"

namespace firewall {
namespace {

using platform::IpAddress;
using platform::TcpRow;
using platform::TcpState;

// The path the window gets as its listing command. Print attaches the output to the same path.
constexpr const char* kFormPrinter = "C:\\Tests\\print-listing.exe";
constexpr const char* kBrowser = "C:\\Apps\\browser.exe";
constexpr const char* kEditor = "C:\\Apps\\editor.exe";

// Lays out one line the way the listing command prints it. The port may be a name such as "http",
// which the list then shows as "80 (Http)".
std::string ListingLine(const std::string& local, const std::string& remote, const std::string& state, uint32_t pid) {
  return "  TCP    " + local + "    " + remote + "    " + state + "    " + std::to_string(pid) + "\r\n";
}

// A fake machine with two programs, the firewall window and its alert. The system's TCP table has
// two rows while the printed listing has four lines: the table gives the timer its count and
// blocking its connections, and the listing fills the list.
class FirewallTest : public ::testing::Test {
 protected:
  FirewallTest() {
    EXPECT_TRUE(platform.fakeFiles().AddFile(kFormPrinter, "MZ").ok());
    // The two files differ in content so that their fingerprints can be told apart. They are 30000
    // bytes long because every short file shares one fingerprint.
    EXPECT_TRUE(platform.fakeFiles().AddFile(kBrowser, std::string(30000, 'b')).ok());
    EXPECT_TRUE(platform.fakeFiles().AddFile(kEditor, std::string(30000, 'e')).ok());
    browser = platform.fakeProcesses().Start(kBrowser);
    editor = platform.fakeProcesses().Start(kEditor);
    // Taken with the same function the tests use for the editor's key, so putting it into listed
    // makes the rule lookup match the browser.
    browserKey = signatures::GetFileFingerprint(platform.files(), kBrowser);
    platform.fakeNetwork().SetRows({
        TcpRow{TcpState::Established, IpAddress::V4(10, 0, 0, 5), 1025, IpAddress::V4(10, 0, 0, 9), 80, browser},
        TcpRow{TcpState::Established, IpAddress::V4(10, 0, 0, 5), 1026, IpAddress::V4(10, 0, 0, 9), 443, browser},
    });
    Print(ListingLine("10.0.0.5:1025", "10.0.0.9:http", "ESTABLISHED", browser) +
          ListingLine("10.0.0.5:1026", "10.0.0.9:https", "ESTABLISHED", browser) +
          ListingLine("127.0.0.1:80", "127.0.0.1:80", "ESTABLISHED", editor) +
          ListingLine("0.0.0.0:135", "0.0.0.0:0", "LISTENING", editor));
  }
  // The window as the main window opens it: loaded and shown.
  void SetUp() override { window->Show(); }
  // Replaces the whole output; the window shows the new text from its next fill on.
  void Print(const std::string& listing) { platform.fakeShell().SetPrinted(kFormPrinter, listing); }
  // A fill runs the listing command once, so the number of recorded captures is the number of
  // fills.
  size_t Fills() { return platform.fakeShell().captures.size(); }
  // The first column is the item's own text and the others are its sub-items; joined, they compare
  // as one row of seven cells.
  std::vector<std::string> Row(int row) {
    const ui::ListItem& item = window->ListView1.Item(row);
    std::vector<std::string> cells{item.text};
    cells.insert(cells.end(), item.subItems.begin(), item.subItems.end());
    return cells;
  }

  // The order of the members matters. The runtime and driver refer to the backend, and the forms
  // refer to the runtime and the platform, so those come first and are destroyed last.
  ui::headless::Backend backend;
  ui::Runtime runtime{backend, "Kestrix"};
  ui::headless::Driver driver{backend};
  platform::fake::FakePlatform platform;
  uint32_t browser = 0, editor = 0;
  std::string browserKey;
  std::set<std::string> listed;
  std::optional<RuleStoreError> storeError;
  std::vector<std::string> lookups;
  // The slot builds the alert when it is first used and again after an unload. IsLoaded() asks
  // without building it, so tests check that before they touch the form.
  ui::FormSlot<FireDetect> alert{runtime, [this] {
                                   return std::make_unique<FireDetect>(
                                       runtime, platform,
                                       [this](platform::Files&, std::string_view path, std::string_view key) {
                                         lookups.push_back(std::string(path) + "|" + std::string(key));
                                         // The error is tested first, so while it is set no key
                                         // matches, even one that is in listed.
                                         if (storeError) return RuleLookup{false, storeError};
                                         return RuleLookup{listed.count(std::string(key)) != 0, std::nullopt};
                                       });
                                 }};
  // Declared after the alert because the window holds on to that slot; being destroyed in reverse
  // order, the window goes first.
  ui::FormSlot<Firewall> window{
      runtime, [this] {
        return std::make_unique<Firewall>(runtime, platform, alert, ListingCommand{kFormPrinter, {}});
      }};
};

TEST_F(FirewallTest, LoadsTopmostWithItsColumnsAndNoListUntilTheFirstTick) {
  Firewall& f = *window;
  f.Show();
  EXPECT_EQ(f.Caption(), "防火墙");
  EXPECT_TRUE(f.Topmost());
  EXPECT_FALSE(f.MaxButton());
  EXPECT_FALSE(f.Menu.Visible());
  EXPECT_FALSE(f.ShowPop.Checked());
  EXPECT_EQ(f.pic16.Width(), 16);
  EXPECT_EQ(f.pic32.Height(), 32);
  EXPECT_EQ(f.Timer1.Interval(), 3000);
  EXPECT_TRUE(f.Timer1.IsRunning());
  const std::vector<ui::ColumnHeader> initial{{"文件", 167},     {"方向", 167}, {"本地端口", 167}, {"远程主机", 167},
                                              {"远程端口", 167}, {"状态", 167}, {"文件路径", 180}};
  EXPECT_EQ(f.ListView1.Columns(), initial);
  EXPECT_EQ(Fills(), 0u);
  EXPECT_EQ(f.ListView1.Count(), 0);
  // Loading starts the timer but runs no listing; the first fill comes with the first tick, 3000
  // ms later.
  driver.Advance(3000);
  EXPECT_EQ(Fills(), 1u);
  // The count is that of the system's TCP table, 2, and not of the four lines in the listing.
  EXPECT_EQ(f.Tablenum(), 2u);
}

// The browser's row, from 1025 to "80 (Http)", reads "流出". The editor's row has a plain "80" at
// both ends and reads "流入".
TEST_F(FirewallTest, RowsShowTheProgramDirectionEndPointsStateAndPath) {
  driver.Advance(3000);
  ASSERT_EQ(window->ListView1.Count(), 4);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"browser.exe", "流出", "1025", "10.0.0.9", "80 (Http)", "ESTABLISHED",
                                              kBrowser}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{"editor.exe", "流入", "80", "127.0.0.1", "80", "ESTABLISHED", kEditor}));
  // A listening record has no path: its program is unknown to the list.
  EXPECT_EQ(Row(3), (std::vector<std::string>{"未知", "流出", "135", "0.0.0.0", "0", "LISTENING", ""}));
  EXPECT_EQ(window->ListView1.SmallIcons(), &window->iml16);
}

// The icon is two pixels wide, one coloured and one in its transparent colour, so the test can
// follow both kinds of pixel into the image list.
TEST_F(FirewallTest, EachProgramsRowsShowItsSmallIcon) {
  gfx::Image picture(2, 1, gfx::Rgb(0x10, 0x20, 0x30));
  picture.Set(1, 0, gfx::colors::White);
  const ui::Icon icon = ui::Icon::FromPixels(picture, gfx::colors::White);
  backend.SetFileIcon(kBrowser, icon);
  driver.Advance(3000);
  ASSERT_EQ(window->ListView1.Count(), 4);
  // Both browser rows use image 0: a program's icon is added once, however many connections it
  // has.
  ASSERT_EQ(window->iml16.Count(), 1);
  EXPECT_EQ(window->ListView1.Item(0).smallIcon, 0);
  EXPECT_EQ(window->ListView1.Item(1).smallIcon, 0);
  // The editor has no icon, the listening row no program.
  EXPECT_EQ(window->ListView1.Item(2).smallIcon, -1);
  EXPECT_EQ(window->ListView1.Item(3).smallIcon, -1);
  const gfx::Image& pixels = window->iml16.At(0).pixels;
  EXPECT_EQ(pixels.At(0, 0), gfx::Rgb(0x10, 0x20, 0x30));
  // The transparent pixel must arrive in the image list's own transparent colour, or it would be
  // drawn as a white dot.
  EXPECT_EQ(pixels.At(1, 0), window->iml16.At(0).transparent);
  // A refill starts from empty image lists.
  backend.SetFileIcon(kEditor, icon);
  driver.Click(window->Abutton2);
  // Two images, the browser's and the editor's. Had the old list been kept, the browser's icon
  // would be there twice and the editor's index would not be 1.
  EXPECT_EQ(window->iml16.Count(), 2);
  EXPECT_EQ(window->ListView1.Item(2).smallIcon, 1);
}

// A tick reads the system's row count and fills only if it differs from the last one. The first
// tick finds 2 and fills, the second finds 2 again and does not, and the added row makes it 3.
TEST_F(FirewallTest, TheTimerRefreshesOnlyWhenTheRowCountChangesAlsoWhileHidden) {
  window->Show();
  driver.Advance(3000);
  ASSERT_EQ(Fills(), 1u);
  driver.Advance(3000);
  EXPECT_EQ(Fills(), 1u);
  // This button hides the window without unloading it, so its timer goes on ticking.
  driver.Click(window->Abutton4);
  EXPECT_FALSE(window->Visible());
  ASSERT_TRUE(window.IsLoaded());
  platform.fakeNetwork().AddRow(TcpRow{});
  driver.Advance(3000);
  EXPECT_EQ(Fills(), 2u);
  EXPECT_EQ(window->Tablenum(), 3u);
  // A failed read keeps the last count: no refresh.
  platform.fakeNetwork().SetFails(true);
  driver.Advance(3000);
  EXPECT_EQ(Fills(), 2u);
}

// The button fills at once, without waiting for a tick, and sets new widths. The first column goes
// from 167 to 87, which the tests further down use to tell a refresh from other fills.
TEST_F(FirewallTest, RefreshRebuildsTheColumnsAtTheListsWidth) {
  driver.Click(window->Abutton2);
  EXPECT_EQ(Fills(), 1u);
  const std::vector<ui::ColumnHeader> rebuilt{
      {"文件", 87},      {"方向", 67, ui::Alignment::Center},     {"本地端口", 73, ui::Alignment::Center},
      {"远程主机", 104}, {"远程端口", 73, ui::Alignment::Center}, {"状态", 87, ui::Alignment::Center},
      {"文件路径", 407}};
  EXPECT_EQ(window->ListView1.Columns(), rebuilt);
}

// A scan is a fill that also looks up each connection's program. Both browser connections match,
// and the alert is left with the later one, local port 1026.
TEST_F(FirewallTest, ScanRaisesOneAlertWithTheLastListedConnection) {
  listed = {browserKey};
  driver.Click(window->Abutton1);
  ASSERT_TRUE(alert.IsLoaded());
  FireDetect& a = *alert;
  EXPECT_TRUE(a.Visible());
  EXPECT_TRUE(a.Topmost());
  // The labels hold the owner's pid, the state and the local port. Blocking reads the pid back
  // from Label4, so this caption is more than display.
  EXPECT_EQ(a.Label4.Caption(), std::to_string(browser));
  EXPECT_EQ(a.Label3.Caption(), "ESTABLISHED");
  EXPECT_EQ(a.Label5.Caption(), "1026");
  EXPECT_EQ(a.Data1.DatabaseName(), "C:\\Kestrix\\Datnet.mdb");
  EXPECT_EQ(a.Data1.RecordSource(), "PortTable3");
  // The listening record has no program to look up.
  const std::string editorKey = signatures::GetFileFingerprint(platform.files(), kEditor);
  // One lookup per connection, in listing order. The browser is asked about twice because results
  // are not kept from one connection to the next.
  EXPECT_EQ(lookups,
            (std::vector<std::string>{"C:\\Kestrix\\Datnet.mdb|" + browserKey, "C:\\Kestrix\\Datnet.mdb|" + browserKey,
                                      "C:\\Kestrix\\Datnet.mdb|" + editorKey}));
  // Loading the alert (by the first lookup) beeps twice.
  EXPECT_EQ(platform.fakeShell().beeps, (std::vector<platform::fake::FakeShell::Tone>{{800, 80}, {500, 80}}));
  EXPECT_TRUE(backend.Boxes().empty());
}

// With listed empty the lookups still load the alert, since the lookup goes through it. It is
// shown only on a match.
TEST_F(FirewallTest, ScanWithNoListedProgramLoadsTheAlertButDoesNotShowIt) {
  driver.Click(window->Abutton1);
  ASSERT_TRUE(alert.IsLoaded());
  EXPECT_FALSE(alert->Visible());
  EXPECT_EQ(window->ListView1.Count(), 4);
  EXPECT_EQ(platform.fakeShell().beeps.size(), 2u);
}

// A failed lookup counts as no match and does not stop the fill, so the list gets its four rows.
// The box's text is the message with the error number put directly behind it.
TEST_F(FirewallTest, AFailingRuleStoreShowsItsBoxForEveryLookupAndTheListStillFills) {
  storeError = RuleStoreError{"Could not find file 'C:\\Kestrix\\Datnet.mdb'.", 3024};
  driver.Click(window->Abutton1);
  // One box for each connection whose program was looked up: all but the listening one.
  ASSERT_EQ(backend.Boxes().size(), 3u);
  EXPECT_EQ(backend.Boxes()[0].text, "Could not find file 'C:\\Kestrix\\Datnet.mdb'.3024");
  EXPECT_EQ(backend.Boxes()[0].caption, "Kestrix");
  EXPECT_EQ(backend.Boxes()[0].icon, ui::MsgBoxIcon::None);
  EXPECT_EQ(backend.Boxes()[0].buttons, ui::MsgBoxButtons::Ok);
  EXPECT_EQ(window->ListView1.Count(), 4);
  EXPECT_FALSE(alert->Visible());
}

TEST_F(FirewallTest, AConnectionWithoutAReadableOwnerNeverMatchesTheEmptyFilesRule) {
  // 17FFF7AB is the fingerprint of a file that cannot be read and of every short file.
  const std::string emptyFileKey = signatures::FingerprintOfHead({});
  // Pins the fingerprint of empty content, so the lookups checked below are compared with the
  // right key.
  ASSERT_EQ(emptyFileKey, "17FFF7AB");
  listed = {emptyFileKey};
  // The editor's file is held by another program: its connection's owner cannot be read;
  // its listening record has no path at all.
  ASSERT_TRUE(platform.fakeFiles().Lock(kEditor).ok());
  driver.Click(window->Abutton1);
  EXPECT_EQ(window->ListView1.Count(), 4);
  // An unreadable file must not be looked up at all. If it were, its fingerprint would equal the
  // listed one and the alert would name a program nobody had examined.
  for (const std::string& lookup : lookups) EXPECT_EQ(lookup.find(emptyFileKey), std::string::npos) << lookup;
  // The order matters: alert-> on an unloaded slot would build the form, so IsLoaded() is asked
  // first.
  EXPECT_TRUE(!alert.IsLoaded() || !alert->Visible());
  EXPECT_TRUE(platform.fakeProcesses().IsRunning(editor));

  // A readable program is still looked up and matched as before.
  listed.insert(browserKey);
  driver.Click(window->Abutton1);
  ASSERT_TRUE(alert.IsLoaded());
  EXPECT_TRUE(alert->Visible());
  EXPECT_EQ(alert->Label4.Caption(), std::to_string(browser));
}

// Blocking works on the whole owner. The alert shows one connection, but both of the browser's
// rows are deleted before the alert unloads.
TEST_F(FirewallTest, BlockClosesTheOwnersConnectionsEndsItAndUnloadsTheAlert) {
  listed = {browserKey};
  driver.Click(window->Abutton1);
  driver.Click(alert->Abutton2);
  EXPECT_FALSE(platform.fakeProcesses().IsRunning(browser));
  EXPECT_TRUE(platform.fakeProcesses().IsRunning(editor));
  EXPECT_EQ(platform.fakeNetwork().deleted.size(), 2u);
  EXPECT_FALSE(alert.IsLoaded());
  // The next scan loads it afresh, with its beeps.
  driver.Click(window->Abutton1);
  // Two beeps from each loading make four. The ended browser no longer has a path, so it is the
  // editor's lookup that loads the alert this time.
  EXPECT_EQ(platform.fakeShell().beeps.size(), 4u);
}

TEST_F(FirewallTest, BlockLeavesAProcessThatNoLongerRunsTheAlertsProgram) {
  listed = {browserKey};
  driver.Click(window->Abutton1);
  // The browser ends and its id now names another program.
  ASSERT_TRUE(platform.processes().Terminate(browser, 0).ok());
  // Changing the label stands for a reused pid: the alert now has the editor's pid beside the
  // browser's path. Blocking finds that they do not belong together and leaves the editor alone,
  // yet still unloads the alert.
  alert->Label4.SetCaption(std::to_string(editor));
  driver.Click(alert->Abutton2);
  EXPECT_TRUE(platform.fakeProcesses().IsRunning(editor));
  EXPECT_TRUE(platform.fakeNetwork().deleted.empty());
  EXPECT_FALSE(alert.IsLoaded());
}

// Both buttons keep the form loaded, so the second scan shows the same alert again. Neither
// touches the process or its connections.
TEST_F(FirewallTest, AllowAndExitOnlyHideTheAlert) {
  listed = {browserKey};
  for (int button : {1, 3}) {
    driver.Click(window->Abutton1);
    ASSERT_TRUE(alert->Visible());
    if (button == 1) {
      driver.Click(alert->Abutton1);
    } else {
      driver.Click(alert->Abutton3);
    }
    EXPECT_TRUE(alert.IsLoaded());
    EXPECT_FALSE(alert->Visible());
  }
  EXPECT_TRUE(platform.fakeProcesses().IsRunning(browser));
  EXPECT_TRUE(platform.fakeNetwork().deleted.empty());
}

// Three stages: an empty list, a filled list with nothing selected, and a selected row. The first
// two must end no process.
TEST_F(FirewallTest, EndConnectionActsOnTheSelectedRowOnly) {
  window->Show();
  driver.Click(window->Abutton3);
  EXPECT_EQ(platform.fakeProcesses().RunningCount(), 2u);
  driver.Advance(3000);
  driver.Click(window->Abutton3);
  EXPECT_EQ(platform.fakeProcesses().RunningCount(), 2u);
  ASSERT_TRUE(driver.ClickRow(window->ListView1, 1));
  driver.Click(window->Abutton3);
  EXPECT_FALSE(platform.fakeProcesses().IsRunning(browser));
  // Row 1 is the connection from port 1026, but ending it acts on its owner, so the connection
  // from 1025 is deleted as well.
  EXPECT_EQ(platform.fakeNetwork().deleted.size(), 2u);
  // The list waits for the next tick.
  EXPECT_EQ(window->ListView1.Count(), 4);
}

// A message box lets events run, so a fill can be asked for while another is under way. Direct
// calls made then are dropped, unlike button presses, which are kept for later as the press tests
// below show.
TEST_F(FirewallTest, AFillAskedForDuringAFillIsDropped) {
  listed = {browserKey};
  storeError = RuleStoreError{"Could not find file 'x'.", 3024};
  // While the rule store's box is up, the timer and the refresh button come in.
  backend.AnswerNextBox(ui::headless::BoxAnswer{ui::MsgBoxResult::Ok, 7000, [this] {
                                                  window->RefreshConnection();
                                                  window->Scanner();
                                                }});
  // The added row changes the count, which gives a timer tick a reason to fill. A single fill at
  // the end therefore shows that the tick was turned away too.
  platform.fakeNetwork().AddRow(TcpRow{});
  driver.Click(window->Abutton1);
  EXPECT_EQ(Fills(), 1u);
}

// What starts the fill that the button presses then interrupt.
enum class FirstFill { Timer, ScanButton };

struct PressDuringFill {
  const char* name;
  FirstFill first;
  /// Buttons (1 "扫描监视", 2 "刷新") pressed while that fill lets events run.
  std::vector<int> pressed;
  /// Fills in all, the scans among them, and whether "刷新" rebuilt the columns.
  size_t fills;
  // Fills that also look up programs; each one adds three lookups and leaves the alert showing.
  size_t scans;
  bool columnsRebuilt;
};

// GoogleTest finds this by its name and argument type and prints the case's name in failures
// instead of the struct's bytes.
void PrintTo(const PressDuringFill& press, std::ostream* out) { *out << press.name; }

// FirewallTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class FirewallPressTest : public FirewallTest, public ::testing::WithParamInterface<PressDuringFill> {};

TEST_P(FirewallPressTest, AButtonPressedWhileTheListFillsRunsOnceWhenTheFillEnds) {
  const PressDuringFill& press = GetParam();
  listed = {browserKey};
  // Stays false if the callback never runs, so the check after the fill proves both that events
  // ran during it and that the pointer was an hourglass.
  bool waiting = false;
  auto duringTheFill = [&] {
    waiting = window->Pointer() == ui::MousePointer::Hourglass;
    for (int button : press.pressed) ASSERT_TRUE(driver.Click(button == 1 ? window->Abutton1 : window->Abutton2));
  };
  if (press.first == FirstFill::Timer) {
    // The clock's pump before the tick runs first; the fill's own pump comes after it.
    backend.GetLoop().DuringNextPump([&] { backend.GetLoop().DuringNextPump(duringTheFill); });
    // One advance gives one tick and so one fill. Hooking only the first pump would press the
    // buttons before that fill had begun.
    driver.Advance(3000);
  } else {
    backend.GetLoop().DuringNextPump(duringTheFill);
    ASSERT_TRUE(driver.Click(window->Abutton1));
  }
  EXPECT_TRUE(waiting);
  // The pointer has to be back to normal once the kept presses have been served, not just after
  // the first fill.
  EXPECT_EQ(window->Pointer(), ui::MousePointer::Default);
  EXPECT_EQ(Fills(), press.fills);
  // Each scan looks up the three connections with a program; the listening one has none.
  EXPECT_EQ(lookups.size(), press.scans * 3);
  EXPECT_EQ(alert.IsLoaded() && alert->Visible(), press.scans > 0);
  // Only "刷新" sets the widths anew; timer fills and scans leave the first column at 167.
  EXPECT_EQ(window->ListView1.Columns()[0].width, press.columnsRebuilt ? 87 : 167);
  EXPECT_EQ(window->ListView1.Count(), 4);
}

// For presses {1, 1, 2} the timer's fill is followed by one more that scans and rebuilds the
// columns: 2 fills, 1 scan, 3 lookups. A scan pressed during a scan runs again, which makes 2
// scans and 6 lookups.
INSTANTIATE_TEST_SUITE_P(
    Presses, FirewallPressTest,
    ::testing::Values(PressDuringFill{"TheTimersFillAlone", FirstFill::Timer, {}, 1, 0, false},
                      PressDuringFill{"ScanDuringTheTimersFill", FirstFill::Timer, {1}, 2, 1, false},
                      PressDuringFill{"RefreshDuringTheTimersFill", FirstFill::Timer, {2}, 2, 0, true},
                      // Each button's presses run once, together in one more fill.
                      PressDuringFill{
                          "ScanTwiceAndRefreshDuringTheTimersFill", FirstFill::Timer, {1, 1, 2}, 2, 1, true},
                      PressDuringFill{"ScanDuringAScan", FirstFill::ScanButton, {1}, 2, 2, false}),
    [](const ::testing::TestParamInfo<PressDuringFill>& param) { return std::string(param.param.name); });

// The choice follows the connection and not the row number. "End connection" acts on the selected
// row, so a choice left on the wrong row would end another program.
TEST_F(FirewallTest, AChosenConnectionIsChosenAgainAfterARefillAndOnlyIfItIsStillListed) {
  driver.Advance(3000);
  ASSERT_TRUE(driver.ClickRow(window->ListView1, 2));  // the editor's
  // A new connection comes first in the listing: the chosen one moves down a row.
  Print(ListingLine("10.0.0.5:1030", "10.0.0.7:22", "ESTABLISHED", browser) +
        ListingLine("10.0.0.5:1025", "10.0.0.9:http", "ESTABLISHED", browser) +
        ListingLine("10.0.0.5:1026", "10.0.0.9:https", "ESTABLISHED", browser) +
        ListingLine("127.0.0.1:80", "127.0.0.1:80", "ESTABLISHED", editor));
  driver.Click(window->Abutton2);
  // The new first line pushes the editor's connection from row 2 to row 3, and the selection moves
  // with it.
  ASSERT_EQ(window->ListView1.SelectedRows(), std::vector<int>{3});
  EXPECT_EQ(Row(3)[0], "editor.exe");
  // Gone from the listing: nothing is chosen, least of all the row now in its place.
  Print(ListingLine("10.0.0.5:1030", "10.0.0.7:22", "ESTABLISHED", browser) +
        ListingLine("10.0.0.5:1025", "10.0.0.9:http", "ESTABLISHED", browser) +
        ListingLine("10.0.0.5:1026", "10.0.0.9:https", "ESTABLISHED", browser) +
        ListingLine("0.0.0.0:135", "0.0.0.0:0", "LISTENING", editor));
  driver.Click(window->Abutton2);
  // Row 3 is now the editor's listening record: the same row and the same owner, but another
  // connection, so it is not selected.
  EXPECT_TRUE(window->ListView1.SelectedRows().empty());
  // With nothing selected the button does nothing, and both programs go on running.
  driver.Click(window->Abutton3);
  EXPECT_TRUE(platform.fakeProcesses().IsRunning(editor));
  EXPECT_TRUE(platform.fakeProcesses().IsRunning(browser));
}

TEST_F(FirewallTest, TheHiddenMenuSwitchesTheTimerAndTheCloseBoxUnloads) {
  Firewall& f = *window;
  f.Show();
  f.AutoFresh.Click();
  EXPECT_FALSE(f.AutoFresh.Checked());
  EXPECT_FALSE(f.Timer1.IsRunning());
  // Two intervals pass with the timer off, and nothing is filled.
  driver.Advance(6000);
  EXPECT_EQ(Fills(), 0u);
  f.AutoFresh.Click();
  EXPECT_TRUE(f.Timer1.IsRunning());
  f.ShowPop.Click();
  EXPECT_TRUE(f.ShowPop.Checked());
  // This menu item fills at once and does not wait for the timer that was just started.
  f.ViewCon.Click();
  EXPECT_EQ(Fills(), 1u);
  // Closing destroys the form, so f must not be used after this. The next step goes through the
  // slot, which builds a new window for the exit item to unload.
  driver.Close(f);
  EXPECT_FALSE(window.IsLoaded());
  window->ExitProg.Click();
  EXPECT_FALSE(window.IsLoaded());
}

// These functions need no window. The program's name is what follows the last backslash, and the
// file need not exist: none was added to this fake machine.
TEST(FirewallTextsTest, ProgramAndDirectionColumns) {
  platform::fake::FakePlatform fake;
  EXPECT_EQ(ProgramColumnText(fake.files(), "C:\\Apps\\a.exe"), "a.exe");
  EXPECT_EQ(ProgramColumnText(fake.files(), "a.exe"), "a.exe");
  EXPECT_EQ(ProgramColumnText(fake.files(), ""), "未知");
  ConnectionRecord r;
  EXPECT_EQ(DirectionText(r), "流出");
  r.localPort = r.remotePort = "80";
  EXPECT_EQ(DirectionText(r), "流入");
  // The port texts are taken as they stand: "80" against "80" is "流入", but "80" against "80
  // (Http)" is "流出" although both mean port 80.
  r.remotePort = "80 (Http)";
  EXPECT_EQ(DirectionText(r), "流出");
}

}  // namespace
}  // namespace firewall
