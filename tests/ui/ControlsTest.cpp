// Controls of the model: check boxes with three states, list view rows and the
// flipping column sort, list boxes, the file list box, control arrays, the
// hosted custom control, and what the scripted user may and may not do.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/Files.h"
#include "ui/CustomControl.h"
#include "ui/CustomHost.h"

namespace ui::testing {
namespace {

// Fixture shared by most tests here, including those of the list view through ListViewTest. The
// framework builds a new one for each test, so no state set on the form's controls carries over
// from one test to the next.
class Controls : public ::testing::Test {
 protected:
  // Declared before the form because the form is constructed from ui.runtime. Members are
  // destroyed in reverse order, so the form is also gone before the runtime it uses.
  Headless ui;
  SampleForm form{ui.runtime};
};

// --- Check box -----------------------------------------------------------------

TEST_F(Controls, CheckBoxTakesThreeStatesAndRefusesOtherNumbers) {
  CheckBox& c = form.Check1;
  int clicks = 0;
  c.onClick = [&] { ++clicks; };
  struct Case {
    long long number;
    bool taken;
    CheckState after;
  };
  // The cases run in order on one check box, so `after` for a refused number is the state the
  // previous case left: 3 and -1 both leave Grayed. Three cases change the value (1, 2 and the
  // first 0). The second 0 is accepted but changes nothing, which is why three clicks are
  // expected.
  const Case cases[] = {{1, true, CheckState::Checked},   {2, true, CheckState::Grayed},
                        {3, false, CheckState::Grayed},   {-1, false, CheckState::Grayed},
                        {0, true, CheckState::Unchecked}, {0, true, CheckState::Unchecked}};
  for (const auto& k : cases) {
    EXPECT_EQ(c.SetValueFromNumber(k.number), k.taken) << k.number;
    EXPECT_EQ(c.Value(), k.after) << k.number;
  }
  // A change made by code raises Click as a user's click does; an unchanged value does not.
  EXPECT_EQ(clicks, 3);
}

TEST_F(Controls, UserClickCyclesBetweenCheckedAndUnchecked) {
  form.Show();
  CheckBox& c = form.Check1;
  // Starting from Grayed shows that a user's click leaves the third state for Checked and never
  // comes back to it: Grayed, Checked, Unchecked.
  c.SetValue(CheckState::Grayed);
  EXPECT_TRUE(ui.driver.Click(c));
  EXPECT_EQ(c.Value(), CheckState::Checked);
  EXPECT_TRUE(ui.driver.Click(c));
  EXPECT_EQ(c.Value(), CheckState::Unchecked);
  // The box is unchecked at this point, so the driver has to change it for the next check to hold.
  EXPECT_TRUE(ui.driver.SetChecked(c, true));
  EXPECT_EQ(c.Value(), CheckState::Checked);
}

// --- Label -----------------------------------------------------------------------

TEST_F(Controls, LabelKeepsWhetherAnAmpersandMarksAnAccessKey) {
  Label& l = form.lblCount;
  EXPECT_TRUE(l.UseMnemonic());  // captions with access keys, as the forms expect
  // Set before the form is first shown, so the flag has to survive being shown, hidden and shown
  // again.
  l.SetUseMnemonic(false);
  form.Show();
  // The ampersand stands in front of a character, where it would mark an access key if mnemonics
  // were on. The caption must read back unchanged, ampersand included.
  l.SetCaption("C:\\folder &特殊");
  form.Hide();
  form.Show();
  EXPECT_FALSE(l.UseMnemonic());
  EXPECT_EQ(l.Caption(), "C:\\folder &特殊");
}

// --- Scripted user and what a user cannot reach --------------------------------------

TEST_F(Controls, DriverRefusesWhatAUserCouldNotReach) {
  int clicks = 0;
  form.Command2.onClick = [&] { ++clicks; };
  EXPECT_FALSE(ui.driver.Click(form.Command2));  // form hidden
  form.Show();
  form.Command2.SetEnabled(false);
  EXPECT_FALSE(ui.driver.Click(form.Command2));
  form.Command2.SetEnabled(true);
  // The label itself stays enabled; the refusal has to come from its parent.
  form.Frame1.SetEnabled(false);
  EXPECT_FALSE(ui.driver.Click(form.lblCount));  // inside a disabled frame
  // Enabled again before the frame is hidden, so that the next refusal can only be due to
  // visibility.
  form.Frame1.SetEnabled(true);
  form.Frame1.SetVisible(false);
  EXPECT_FALSE(ui.driver.Click(form.lblCount));
  form.Text1.SetLocked(true);
  EXPECT_FALSE(ui.driver.Type(form.Text1, "x"));
  // The one click that is accepted. It shows that the handler was wired all along, so a count of 1
  // means that none of the refused clicks reached it.
  EXPECT_TRUE(ui.driver.Click(form.Command2));
  EXPECT_EQ(clicks, 1);
}

TEST_F(Controls, TypingRaisesChangeWithTheNewText) {
  form.Show();
  std::vector<std::string> seen;
  // The handler reads the text back from the control, so the new text must already be stored when
  // the event is raised.
  form.Text1.onChange = [&] { seen.push_back(form.Text1.Text()); };
  EXPECT_TRUE(ui.driver.Type(form.Text1, "C:\\扫描"));
  form.Text1.SetText("C:\\扫描");  // unchanged: no event
  form.Text1.SetText("");
  // The typed text arrives as one event, not one for each character, and clearing by code raises
  // the second.
  EXPECT_EQ(seen, (std::vector<std::string>{"C:\\扫描", ""}));
}

// --- List view ----------------------------------------------------------------------

class ListViewTest : public Controls {
 protected:
  // A member of the derived fixture, so it is built after the form that is its parent and
  // destroyed before it.
  ListView lv{form, "lstView"};
  // The form is shown first because the driver refuses to act on a hidden one. The rows go in
  // sorted neither by name nor by size, so a sort has to move them. Each row's tag is its name and
  // its key is "key " plus the name; later tests recognise rows by these.
  void SetUp() override {
    form.Show();
    lv.AddColumn("进程名称", 133);
    lv.AddColumn("大小", 53, Alignment::Right);
    for (auto [name, size] : {std::pair{"b.exe", "10 KB"}, {"A.exe", "9 KB"}, {"c.exe", "100 KB"}})
      lv.AddItem(ListItem{name, {size}, -1, false, false, name, std::string("key ") + name});
  }
  // Reads the cells in the list's current row order, so the result shows how the rows are sorted.
  std::vector<std::string> Column(int c) const {
    std::vector<std::string> out;
    for (const auto& item : lv.Items()) out.push_back(item.Cell(c));
    return out;
  }
};

TEST_F(ListViewTest, ColumnClickSortsByTextAndFlipsTheOrderOnEveryClick) {
  // The list does not sort on a header click by itself in this test: the click raises the event,
  // and this handler does the sorting.
  lv.onColumnClick = [&](int column) { lv.SortByColumnFlipping(column); };
  ASSERT_TRUE(ui.driver.ClickColumn(lv, 0));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"c.exe", "b.exe", "A.exe"}));  // first click: descending
  ASSERT_TRUE(ui.driver.ClickColumn(lv, 0));
  EXPECT_EQ(Column(0), (std::vector<std::string>{"A.exe", "b.exe", "c.exe"}));
  // Another column flips again, and numbers sort as text.
  ASSERT_TRUE(ui.driver.ClickColumn(lv, 1));
  // Compared as text, "10 KB" comes before "100 KB" because a space sorts before "0", and "9 KB"
  // comes last. The third click is descending again, which gives 9, 100, 10. The direction flips
  // with each click, whichever column is clicked.
  EXPECT_EQ(Column(1), (std::vector<std::string>{"9 KB", "100 KB", "10 KB"}));
  EXPECT_EQ(lv.SortKey(), 1);
  EXPECT_EQ(lv.Order(), SortOrder::Descending);
  // Tags travel with their rows.
  for (const auto& item : lv.Items()) EXPECT_EQ(item.tag, item.text);
}

TEST_F(ListViewTest, SortedListPutsNewRowsInPlaceAndKeepsEqualRowsInOrder) {
  lv.SortBy(0, SortOrder::Ascending);
  // The comparison ignores case, so "B.EXE" equals "b.exe" and goes behind it: A.exe is row 0,
  // b.exe row 1 and the new row 2. A comparison by bytes would have given row 1.
  int at = lv.AddItem(ListItem{"B.EXE", {"1"}, -1, false, false, "second b", {}});
  EXPECT_EQ(at, 2);  // after the equal "b.exe" already there
  EXPECT_EQ(Column(0), (std::vector<std::string>{"A.exe", "b.exe", "B.EXE", "c.exe"}));
  lv.SetCell(0, 0, "z.exe");  // a change of the key column moves the row
  EXPECT_EQ(Column(0).back(), "z.exe");
  lv.SetUnsorted();
  // Four rows exist, so an appended row gets index 4; a list that still sorted would have put "a"
  // at the top.
  EXPECT_EQ(lv.AddItem("a"), 4);
}

TEST_F(ListViewTest, ClickSelectsOneRowOrExtendsTheSelection) {
  std::vector<int> clicked;
  lv.onItemClick = [&](int row) { clicked.push_back(row); };
  ui.driver.ClickRow(lv, 0);
  // The last argument extends the selection; without it, as in the click on row 1 below, the
  // clicked row replaces what was selected.
  ui.driver.ClickRow(lv, 2, true);
  EXPECT_EQ(lv.SelectedRows(), (std::vector<int>{0, 2}));
  ui.driver.ClickRow(lv, 1);
  EXPECT_EQ(lv.SelectedRows(), (std::vector<int>{1}));
  EXPECT_EQ(clicked, (std::vector<int>{0, 2, 1}));
  lv.SetMultiSelect(false);
  // With multiple selection off, selecting row 0 by code leaves it as the only selected row,
  // although row 1 was selected before.
  lv.SetSelected(0, true);
  EXPECT_EQ(lv.SelectedRows(), (std::vector<int>{0}));
  lv.Clear();
  EXPECT_EQ(lv.FirstSelected(), -1);
}

TEST_F(ListViewTest, ARefillSelectsTheRowsOfTheSelectedKeysAgainWhereverTheyGo) {
  // One way of refilling the list. The loop at the end gives each step the same start: rows A.exe,
  // b.exe and c.exe, with A.exe and c.exe selected.
  struct Step {
    const char* name;
    /// What happens between BeginRefill and EndRefill.
    std::function<void()> during;
    /// The keys selected after EndRefill, in row order.
    std::vector<std::string> selected;
  };
  // Adds a row with the same key as in the first filling, which is how the list recognises it.
  // Gives the row's index.
  auto add = [&](const char* name) {
    return lv.AddItem(ListItem{name, {}, -1, false, false, name, std::string("key ") + name});
  };
  const Step steps[] = {
      {"the rows come back in another order",
       [&] {
         // c.exe returns as row 0 and A.exe as row 3, so the expected keys are in that order.
         // x.exe is new and b.exe was not selected, so both stay unselected.
         for (const char* name : {"c.exe", "x.exe", "b.exe", "A.exe"}) add(name);
       },
       {"key c.exe", "key A.exe"}},
      {"a row that does not come back is not replaced by another",
       [&] {
         // b.exe now sits in row 0, where A.exe was. Restoring by row number would wrongly select
         // it.
         for (const char* name : {"b.exe", "c.exe"}) add(name);
       },
       {"key c.exe"}},
      {"a row without a key is never chosen again",
       [&] {
         // Same text and tag as the selected row but an empty key: only the key counts.
         lv.AddItem(ListItem{"A.exe", {}, -1, false, false, "A.exe", {}});
         add("c.exe");
       },
       {"key c.exe"}},
      {"the user's click replaces the kept keys",
       [&] {
         add("b.exe");
         // The click selects b.exe and drops the kept keys, so c.exe and A.exe come in unselected
         // afterwards. A failed ASSERT here leaves only this lambda; the step's remaining checks
         // still run.
         ASSERT_TRUE(ui.driver.ClickRow(lv, 0));
         for (const char* name : {"c.exe", "A.exe"}) add(name);
       },
       {"key b.exe"}},
      {"a refill begun during a refill keeps what was not found yet",
       [&] {
         add("c.exe");
         // At this point c.exe has been found and selected again while A.exe is still awaited. The
         // inner call must carry over both, and the single EndRefill in the loop ends the whole
         // refill.
         lv.BeginRefill();
         for (const char* name : {"A.exe", "c.exe"}) add(name);
       },
       {"key A.exe", "key c.exe"}},
      {"the echo of a selection made by the list itself keeps the keys",
       [&] {
         add("A.exe");
         // Row 0 was already selected by the refill, so this report brings nothing new. Taken for
         // a user's click, it would drop the key of c.exe, which has not come back yet.
         lv.SelectionChangedByUser(0, true);
         add("c.exe");
       },
       {"key A.exe", "key c.exe"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    lv.Clear();
    for (const char* name : {"A.exe", "b.exe", "c.exe"}) add(name);
    lv.SetSelected(0, true);
    lv.SetSelected(2, true);
    // Remembers the keys of the selected rows and empties the list itself; the steps only add
    // rows.
    lv.BeginRefill();
    EXPECT_EQ(lv.Count(), 0);
    step.during();
    lv.EndRefill();
    std::vector<std::string> keys;
    for (int row : lv.SelectedRows()) keys.push_back(lv.Item(row).key);
    EXPECT_EQ(keys, step.selected);
    EXPECT_FALSE(lv.Refilling());
    // Once the refill is over a row of a kept key comes in unselected.
    EXPECT_FALSE(lv.Item(add("c.exe")).selected);
  }
}

TEST_F(ListViewTest, CheckBoxesOnlyWhenTheListHasThemAndUserChecksRaiseItemCheck) {
  std::vector<int> checked;
  lv.onItemCheck = [&](int row) { checked.push_back(row); };
  // Refused while the list has no check boxes, and no event is raised: the list of checked rows at
  // the end holds only row 1.
  EXPECT_FALSE(ui.driver.CheckRow(lv, 0, true));
  lv.SetCheckBoxes(true);
  EXPECT_TRUE(ui.driver.CheckRow(lv, 1, true));
  lv.SetChecked(2, true);  // by code: no event
  EXPECT_TRUE(lv.Item(1).checked);
  EXPECT_TRUE(lv.Item(2).checked);
  EXPECT_EQ(checked, (std::vector<int>{1}));
}

TEST_F(ListViewTest, SmallIconsComeFromABoundImageListThatMayGoAway) {
  // Held by a pointer so that the test can destroy the images while the list view is still bound
  // to them.
  auto images = std::make_unique<ImageList>();
  EXPECT_EQ(images->Add(Icon::FromPixels(gfx::Image(16, 16, 0x404040)), "#a.exe"), 0);
  EXPECT_EQ(images->Add(Icon::FromPixels(gfx::Image(16, 16)), "#a.exe"), -1);  // first under a key stays
  EXPECT_EQ(images->IndexOf("#a.exe"), 0);
  lv.SetSmallIcons(images.get());
  lv.SetIcon(0, 0);
  EXPECT_EQ(lv.Item(0).smallIcon, 0);
  // The list view must notice that its image list is gone and give null rather than a dangling
  // pointer.
  images.reset();
  EXPECT_EQ(lv.SmallIcons(), nullptr);
}

// --- List boxes -----------------------------------------------------------------------

TEST_F(Controls, ListBoxKeepsItsSelectionOnTheSameRowAcrossInsertsAndRemovals) {
  ListBox lb{form, "lstBox"};
  for (auto s : {"a", "b", "c"}) lb.AddItem(s);
  int clicks = 0;
  lb.onClick = [&] { ++clicks; };
  // This raises the only Click of the test. The later inserts and removals shift or drop the
  // selection without one.
  lb.SetListIndex(1);
  // Inserting above the selection moves "b" from row 1 to row 2; removing that row below brings it
  // back to 1.
  lb.AddItem("first", 0);
  EXPECT_EQ(lb.List(lb.ListIndex()), "b");
  lb.RemoveItem(0);
  EXPECT_EQ(lb.ListIndex(), 1);
  // Removes the selected row itself: the selection is cleared and does not pass to a neighbour.
  lb.RemoveItem(1);
  EXPECT_EQ(lb.ListIndex(), -1);
  EXPECT_EQ(lb.List(99), "");
  EXPECT_EQ(clicks, 1);
}

/// The one operation the file list box uses, over a map of folders.
class FolderFiles final : public platform::Files {
 public:
  // Looked up by the exact text of the path, trailing backslash included; a path that is not a key
  // gives PathNotFound.
  std::map<std::string, std::vector<platform::DirectoryEntry>> folders;
  char Separator() const override { return '\\'; }
  base::Expected<std::vector<platform::DirectoryEntry>> ListFolder(std::string_view path) override {
    auto it = folders.find(std::string(path));
    if (it == folders.end()) return base::Error::Runtime(base::errc::PathNotFound);
    return it->second;
  }
  // From here on each call fails or reports that nothing is there, so the file list box gets its
  // contents from ListFolder alone.
  base::Expected<size_t> ReadAt(std::string_view, uint64_t, std::span<uint8_t>) override { return Fail(); }
  base::Expected<std::vector<uint8_t>> ReadAll(std::string_view) override { return Fail(); }
  base::Expected<void> WriteAllAtomic(std::string_view, std::span<const uint8_t>) override { return Fail(); }
  base::Expected<void> Append(std::string_view, std::span<const uint8_t>) override { return Fail(); }
  bool Exists(std::string_view) override { return false; }
  bool IsDirectory(std::string_view) override { return false; }
  std::optional<uint32_t> GetAttributes(std::string_view) override { return std::nullopt; }
  base::Expected<void> SetAttributes(std::string_view, uint32_t) override { return Fail(); }
  std::optional<uint64_t> FileSize(std::string_view) override { return std::nullopt; }
  base::Expected<void> Delete(std::string_view) override { return Fail(); }
  base::Expected<void> ForceDelete(std::string_view) override { return Fail(); }
  base::Expected<void> Rename(std::string_view, std::string_view) override { return Fail(); }
  base::Expected<void> CreateFolder(std::string_view) override { return Fail(); }

 private:
  static base::Error Fail() { return base::Error::Runtime(base::errc::PathFileAccessError); }
};

TEST_F(Controls, FileListBoxListsMatchingFilesSortedAndRereadsOnDemand) {
  using platform::DirectoryEntry;
  namespace attr = platform::attr;
  FolderFiles files;
  const std::string q = "C:\\Kestrix\\Quarantine\\";
  // Three of the six entries should be listed. notes.txt does not match the pattern, folder.zeq is
  // a directory, and hidden.zeq stays out until hidden files are asked for.
  files.folders[q] = {
      DirectoryEntry{"tool.exe.exe.zeq", attr::Archive, 10}, DirectoryEntry{"A.ZEQ", attr::Archive, 1},
      DirectoryEntry{"notes.txt", attr::Archive, 1},         DirectoryEntry{"folder.zeq", attr::Directory, 0},
      DirectoryEntry{"hidden.zeq", attr::Hidden, 1},         DirectoryEntry{"病毒.zeq", attr::Normal, 1}};
  FileListBox Qrtna{form, "Qrtna", files};
  Qrtna.SetPattern("*.zeq");
  Qrtna.SetPath(q);
  EXPECT_EQ(Qrtna.Items(), (std::vector<std::string>{"A.ZEQ", "tool.exe.exe.zeq", "病毒.zeq"}));
  Qrtna.SetListIndex(1);
  EXPECT_EQ(Qrtna.FileName(), "tool.exe.exe.zeq");
  // A new file shows after a re-read; the selection stays on its name.
  files.folders[q].push_back(DirectoryEntry{"b.zeq", attr::Archive, 1});
  // The list holds what it read last, so the entry added to the folder does not show yet.
  EXPECT_EQ(Qrtna.ListCount(), 3);
  Qrtna.Refresh();
  EXPECT_EQ(Qrtna.ListCount(), 4);
  // b.zeq sorts in ahead of the selected file and moves it from row 1 to row 2; the selection
  // follows the name, not the row.
  EXPECT_EQ(Qrtna.FileName(), "tool.exe.exe.zeq");
  // Reads the folder again without a Refresh; hidden.zeq makes it five.
  Qrtna.SetShowHidden(true);
  EXPECT_EQ(Qrtna.ListCount(), 5);
  // A folder that cannot be listed gives an empty list and no file name; the old rows do not stay.
  Qrtna.SetPath("C:\\missing\\");
  EXPECT_EQ(Qrtna.ListCount(), 0);
  EXPECT_EQ(Qrtna.FileName(), "");
}

TEST(Wildcards, MatchLikeTheFileSystem) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Case is ignored, and a pattern has to cover the whole name. "*.*" also takes a name without a
  // dot, "?" takes exactly one character even when it is several bytes long in UTF-8, and "*" also
  // matches nothing at all.
  const Case cases[] = {
      {"*.zeq", "a.zeq", true},
      {"*.zeq", "A.ZEQ", true},
      {"*.zeq", "a.zeq.txt", false},
      {"*.zeq", "a.zeqx", false},
      {"*.*", "noext", true},
      {"?.txt", "病.txt", true},
      {"?.txt", "ab.txt", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"*", "", true},
      {"x", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// --- Control arrays -------------------------------------------------------------------

TEST_F(Controls, ControlArrayWiresOneHandlerWithTheElementsIndex) {
  ControlArray<CheckBox> chkSystem{form, "chkSystem", 3};
  ControlArray<Label> fraEmpty{"fraEmpty"};
  // The only element gets index 13, so the array has gaps: 13 is present and 0 is not.
  fraEmpty.Emplace(form.Frame1, 13, "版本信息");
  std::vector<int> clicked;
  // The inner lambda captures the array's element, not a local of the outer one, so it stays valid
  // after Wire returns for as long as the array lives.
  chkSystem.Wire([&](CheckBox& box) { box.onClick = [&clicked, &box] { clicked.push_back(box.Index()); }; });
  chkSystem[2].SetValue(CheckState::Checked);
  chkSystem[0].SetValue(CheckState::Grayed);
  EXPECT_EQ(clicked, (std::vector<int>{2, 0}));
  // All elements share the array's name; Index() tells them apart.
  EXPECT_EQ(chkSystem[1].Name(), "chkSystem");
  EXPECT_EQ(chkSystem.End(), 3);
  EXPECT_TRUE(fraEmpty.Contains(13));
  EXPECT_FALSE(fraEmpty.Contains(0));
  EXPECT_EQ(fraEmpty[13].Caption(), "版本信息");
  // The element's parent is the frame given to Emplace, not the form.
  EXPECT_EQ(&fraEmpty[13].Parent(), static_cast<Container*>(&form.Frame1));
}

// --- Hosted custom control ------------------------------------------------------------

/// A push button in the manner of the skinned button: hover by capture, click on release.
class ProbeButton final : public CustomControl {
 public:
  std::vector<std::string> events;
  bool hover = false;
  void Paint(gfx::Canvas&) override {}
  void PointerMove(const PointerEvent& e) override {
    Size s = Site()->ClientSize();
    bool inside = e.position.x >= 0 && e.position.y >= 0 && e.position.x <= s.width && e.position.y <= s.height;
    // Capture follows the pointer: taken while it is over the button, released by the first move
    // outside.
    Site()->SetCapture(inside);
    // A repaint is requested only when the hover state changes, not on every move.
    if (inside != hover) {
      hover = inside;
      Site()->Invalidate();
    }
    events.push_back(inside ? "move in" : "move out");
  }
  void PointerDown(const PointerEvent&) override { events.push_back("down"); }
  void PointerUp(const PointerEvent&) override { events.push_back("up"); }
  void Clicked() override { events.push_back("click"); }
};

TEST_F(Controls, HostedControlGetsAClickOnlyForPressAndReleaseOnIt) {
  form.Show();
  Hosted<ProbeButton> a1{form, "a1"};
  a1.Move(10, 10, 80, 33);
  EXPECT_TRUE(ui.driver.Click(a1));
  EXPECT_EQ(a1->events, (std::vector<std::string>{"move in", "down", "up", "click"}));
  EXPECT_TRUE(a1.Captured());
  // The driver's single move turned hover on, which makes one request; press, release and click
  // add none.
  EXPECT_EQ(a1.RepaintRequests(), 1);
  // Pressed on the button, released outside: no click; leaving releases the capture.
  a1->events.clear();
  a1.DeliverPointerDown({{5, 5}, MouseButton::Left, 1, 0});
  // The button is 80 wide, so x = 200 lies outside it.
  a1.DeliverPointerMove({{200, 5}, MouseButton::None, 1, 0});
  a1.DeliverPointerUp({{200, 5}, MouseButton::Left, 0, 0});
  EXPECT_EQ(a1->events, (std::vector<std::string>{"down", "move out", "up"}));
  EXPECT_FALSE(a1.Captured());
  // A disabled host delivers nothing.
  a1.SetEnabled(false);
  EXPECT_FALSE(ui.driver.Click(a1));
  a1.DeliverPointerDown({{5, 5}, MouseButton::Left, 1, 0});
  // Still the three events from before: neither the driver's click nor the press delivered
  // directly got through.
  EXPECT_EQ(a1->events.size(), 3u);
}

TEST_F(Controls, HostedControlCanAskForANewSize) {
  // Records the size the host reports back, so the test can follow a request all the way round.
  struct Grower final : CustomControl {
    Size seen{};
    void Paint(gfx::Canvas&) override {}
    void Resized(Size s) override { seen = s; }
  };
  Hosted<Grower> bar{form, "P2"};
  bar.Move(0, 0, 1, 1);
  // The control asks through its site, the host takes the new size, and Resized then tells the
  // control.
  bar->Site()->RequestSize({25, 25});
  EXPECT_EQ(bar.Width(), 25);
  EXPECT_EQ(bar.Height(), 25);
  EXPECT_EQ(bar->seen, (Size{25, 25}));
}

}  // namespace
}  // namespace ui::testing
