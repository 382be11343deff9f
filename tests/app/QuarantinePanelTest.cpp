// The quarantine panel on the fake machine: its list, restore, delete the selected
// item and delete all, with their boxes and the activity log read back.
#include <string>
#include <vector>

#include "PanelFixture.h"
#include "quarantine/engine/ClsHuffman.h"
#include "quarantine/engine/QuarantineStore.h"
#include "support/LoggedEvents.h"

namespace app::testing {
namespace {

// Runs the quarantine panel's list and its three buttons against a folder prepared with two real
// items, three bad ones and a file that is no item. A test selects an item, queues the answer to
// the coming question, clicks, and then compares the boxes, the folder, the list and the log. The
// order matters: a click raises its question and acts on the answer before it returns. The tests
// hide the window but never close it, so the pointer taken in SetUp stays good throughout.
std::string Q(const std::string& name) { return "C:\\Kestrix\\Quarantine\\" + name; }

// In the order the list shows them. odd.ZEQ belongs here because the pattern "*.zeq" ignores case;
// notes.txt, also in the folder, does not match.
const std::vector<std::string> kItems = {"bad.exe.exe.zeq", "empty.exe.exe.zeq", "odd.ZEQ", "tool.exe.exe.zeq",
                                         "worm.dll.dll.zeq"};
const std::string kNoSelection = Box("文件没有找到或者没有选择文件.", "文件隔离", ui::MsgBoxIcon::Exclamation);
const std::string kRestoreQuestion =
    Box("确认要还原这个文件?", "/警告", ui::MsgBoxIcon::Question, ui::MsgBoxButtons::YesNo);
const std::string kDeleteAllQuestion =
    Box("确认需要清除全部目标?", "/警告", ui::MsgBoxIcon::Question, ui::MsgBoxButtons::YesNo);
// The fake machine's short date and time forms.
constexpr const char* kStamp = "2024/1/15      9:30:00      ";

// Prepares the folder and opens the window on the quarantine panel, with no item selected and no
// boxes recorded.
class QuarantinePanelTest : public PanelTest {
 protected:
  void SetUp() override {
    InstallRecords({{"Trojan.A", "ABCDEF"}});
    // Two items made as the scan panel makes them, and three that are not good ones.
    AddFile("C:\\Src\\tool.exe", "MZ tool payload, tool payload, tool payload");
    AddFile("C:\\Src\\worm.dll", "worm payload");
    // The store names an item after the file, its extension once more and ".zeq": tool.exe becomes
    // tool.exe.exe.zeq. Both items exist before start-up, so the first reading of the folder lists
    // them.
    quarantine::QuarantineStore store(platform);
    ASSERT_TRUE(store.QuarantineFile("C:\\Src\\tool.exe").Quarantined());
    ASSERT_TRUE(store.QuarantineFile("C:\\Src\\worm.dll").Quarantined());
    AddFile(Q("bad.exe.exe.zeq"), "XYZ not a container");
    AddFile(Q("empty.exe.exe.zeq"), "");
    // A byte-for-byte copy of a good item, so that only its name can be the reason for refusing
    // it.
    AddFile(Q("odd.ZEQ"), Read(Q("tool.exe.exe.zeq")));
    AddFile(Q("notes.txt"), "not an item");
    StartUp();
    z = &OpenMainWindow();
    ASSERT_TRUE(driver.Click(z->Label23));
    // Start-up and opening may have shown boxes; the tests compare the complete list, so it must
    // begin empty.
    backend.ClearBoxes();
  }
  // Finds the row by name in the list as it is now, so tests need not know how rows move after a
  // delete. A failed assertion here ends this method only, and the calling test goes on.
  void SelectItem(const std::string& name) {
    const auto& items = z->quarantinePanel.Qrtna.Items();
    const auto found = std::find(items.begin(), items.end(), name);
    ASSERT_NE(found, items.end()) << name;
    ASSERT_TRUE(driver.Select(z->quarantinePanel.Qrtna, static_cast<int>(found - items.begin())));
  }
  // The name must be one of kItems, because erasing at the end of a vector is undefined.
  std::vector<std::string> Without(const std::string& name) const {
    std::vector<std::string> items = kItems;
    items.erase(std::find(items.begin(), items.end(), name));
    return items;
  }

  ZEQ* z = nullptr;
};

TEST_F(QuarantinePanelTest, ListsTheItemsAndReadsThemAgainOnActivation) {
  EXPECT_EQ(z->quarantinePanel.Qrtna.Path(), "C:\\Kestrix\\Quarantine\\");
  EXPECT_EQ(z->quarantinePanel.Qrtna.Items(), kItems);
  AddFile(Q("new.exe.exe.zeq"), "HE0\rabc");
  // The list is a snapshot: the new file is on disk but does not show until the window is
  // activated again.
  EXPECT_EQ(z->quarantinePanel.Qrtna.Items(), kItems);
  ASSERT_TRUE(driver.Choose(z->MnExit));
  OpenMainWindow();
  EXPECT_EQ(z->quarantinePanel.Qrtna.ListCount(), 6);
  // Five items and the new one make six, and by name it falls after bad (0) and empty (1), at
  // index 2.
  EXPECT_EQ(z->quarantinePanel.Qrtna.List(2), "new.exe.exe.zeq");
}

TEST_F(QuarantinePanelTest, RestoreAskedYesPutsTheFileBesideItsItemAndLogsIt) {
  SelectItem("tool.exe.exe.zeq");
  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton9));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kRestoreQuestion}));
  // The file is restored inside the quarantine folder, not in C:\\Src, and under the item's name
  // without ".zeq", so the doubled extension stays.
  EXPECT_EQ(Read(Q("tool.exe.exe")), "MZ tool payload, tool payload, tool payload");
  EXPECT_FALSE(Exists(Q("tool.exe.exe.zeq")));
  EXPECT_EQ(z->quarantinePanel.Qrtna.Items(), Without("tool.exe.exe.zeq"));
  EXPECT_EQ(LogText(), std::string(kStamp) + "从隔离目录中还原  tool.exe.exe.zeq\r\n");

  // Answered No: nothing happens.
  backend.ClearBoxes();
  SelectItem("worm.dll.dll.zeq");
  backend.AnswerNextBox(ui::MsgBoxResult::No);
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton9));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kRestoreQuestion}));
  EXPECT_TRUE(Exists(Q("worm.dll.dll.zeq")));
  EXPECT_FALSE(Exists(Q("worm.dll.dll")));

  // A file of the restored name already there is kept; the restore takes the next name.
  AddFile(Q("worm.dll.dll"), "someone else's file");
  backend.ClearBoxes();
  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  // No new selection is needed: the answer No left worm.dll.dll.zeq selected.
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton9));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kRestoreQuestion, Box("同名文件已存在，已还原为: worm.dll (2).dll",
                                                                     "文件隔离", ui::MsgBoxIcon::Information)}));
  EXPECT_EQ(Read(Q("worm.dll.dll")), "someone else's file");
  // The number goes before the last extension: worm.dll.dll is taken, so the file becomes worm.dll
  // (2).dll.
  EXPECT_EQ(Read(Q("worm.dll (2).dll")), "worm payload");
  // The log names the item, not the changed name the file was restored under.
  EXPECT_EQ(LogText(), std::string(kStamp) + "从隔离目录中还原  tool.exe.exe.zeq\r\n" + kStamp +
                           "从隔离目录中还原  worm.dll.dll.zeq\r\n");
}

// A restore answered Yes that must fail; `box` is what follows the question.
struct FailedRestore {
  const char* item;
  bool vanishes;  ///< deleted behind the list's back before the click
  std::string box;
};

TEST_F(QuarantinePanelTest, ARestoreThatFailsKeepsTheItemAndLogsNothing) {
  // In turn: wrong content, no content, a wrong name, and a file that is gone. An empty item and a
  // missing one give the same box. The case that deletes its item comes last, because the others
  // expect the full list.
  const FailedRestore cases[] = {
      {"bad.exe.exe.zeq", false,
       Box(std::string("还原失败: ") + std::string(quarantine::kIdentificationText), "错误", ui::MsgBoxIcon::Critical)},
      {"empty.exe.exe.zeq", false, Box("病毒标识错误 !", "错误", ui::MsgBoxIcon::None)},
      {"odd.ZEQ", false, Box("无法还原: 这不是隔离文件。", "错误", ui::MsgBoxIcon::Critical)},
      {"tool.exe.exe.zeq", true, Box("病毒标识错误 !", "错误", ui::MsgBoxIcon::None)},
  };
  for (const FailedRestore& c : cases) {
    SCOPED_TRACE(c.item);
    backend.ClearBoxes();
    SelectItem(c.item);
    const std::vector<std::string> before = FolderNames("C:\\Kestrix\\Quarantine");
    if (c.vanishes) {
      // Deleted after the selection, so the list still offers an item whose file no longer exists.
      ASSERT_TRUE(platform.files().Delete(Q(c.item)).ok());
    }
    backend.AnswerNextBox(ui::MsgBoxResult::Yes);
    ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton9));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kRestoreQuestion, c.box}));
    if (c.vanishes) {
      // The list is read again even after a failure, so the missing item drops out.
      EXPECT_EQ(z->quarantinePanel.Qrtna.Items(), Without(c.item));
    } else {
      // An unchanged folder also shows that the failed restore left no partly written file behind.
      EXPECT_EQ(FolderNames("C:\\Kestrix\\Quarantine"), before);
      EXPECT_EQ(z->quarantinePanel.Qrtna.Items(), kItems);
    }
    EXPECT_EQ(LogText(), "");
  }
}

TEST_F(QuarantinePanelTest, DeleteSelectedDeletesWithoutAskingThenLogs) {
  SelectItem("worm.dll.dll.zeq");
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton6));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(Exists(Q("worm.dll.dll.zeq")));
  EXPECT_EQ(z->quarantinePanel.Qrtna.Items(), Without("worm.dll.dll.zeq"));
  // Three spaces stand before the name here, but two in the restore line; the texts are compared
  // exactly.
  EXPECT_EQ(LogText(), std::string(kStamp) + "从隔离目录中清除   worm.dll.dll.zeq\r\n");

  // An item held open by another program stays, says so, and no line claims its delete.
  ASSERT_TRUE(platform.fakeFiles().Lock(Q("tool.exe.exe.zeq")).ok());
  SelectItem("tool.exe.exe.zeq");
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton6));
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{Box("File can't be deleted!", "Error Detected !", ui::MsgBoxIcon::Critical)}));
  EXPECT_TRUE(Exists(Q("tool.exe.exe.zeq")));
  EXPECT_EQ(z->quarantinePanel.Qrtna.Items(), Without("worm.dll.dll.zeq"));
  EXPECT_EQ(LogText(), std::string(kStamp) + "从隔离目录中清除   worm.dll.dll.zeq\r\n");
}

TEST_F(QuarantinePanelTest, DeleteAllAskedYesDeletesEveryItemAndLogsNothing) {
  // Delete all also wants a selected item, although it does not matter which one.
  SelectItem("odd.ZEQ");
  backend.AnswerNextBox(ui::MsgBoxResult::No);
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton7));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kDeleteAllQuestion}));
  EXPECT_EQ(z->quarantinePanel.Qrtna.Items(), kItems);

  backend.ClearBoxes();
  // Windows refuses a plain delete of a read-only file, yet delete all must remove this item too.
  ASSERT_TRUE(platform.files().SetAttributes(Q("worm.dll.dll.zeq"), platform::attr::ReadOnly).ok());
  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton7));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kDeleteAllQuestion,
                                               Box("所有对象已经清除.", "文件隔离", ui::MsgBoxIcon::Information)}));
  // What is no item stays.
  EXPECT_EQ(FolderNames("C:\\Kestrix\\Quarantine"), (std::vector<std::string>{"notes.txt"}));
  EXPECT_TRUE(z->quarantinePanel.Qrtna.Items().empty());
  // Even a successful delete all leaves the activity log empty, unlike the delete of a selected
  // item.
  EXPECT_EQ(LogText(), "");
}

TEST_F(QuarantinePanelTest, DeleteAllSaysHowManyItemsSurvived) {
  ASSERT_TRUE(platform.fakeFiles().Lock(Q("tool.exe.exe.zeq")).ok());
  SelectItem("bad.exe.exe.zeq");
  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton7));
  // Four of the five items go and the locked one stays, so the closing box counts 1 and replaces
  // the success message.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{kDeleteAllQuestion,
                                               Box("有 1 个文件无法删除。", "文件隔离", ui::MsgBoxIcon::Critical)}));
  EXPECT_EQ(z->quarantinePanel.Qrtna.Items(), (std::vector<std::string>{"tool.exe.exe.zeq"}));
}

TEST_F(QuarantinePanelTest, EveryButtonWantsASelectedItem) {
  using Button = ui::Hosted<views::AbuttonView> QuarantinePanel::*;
  // Pointers to members let one loop click each button on the panel of the open window.
  const std::pair<const char*, Button> buttons[] = {{"restore", &QuarantinePanel::Abutton9},
                                                    {"delete selected", &QuarantinePanel::Abutton6},
                                                    {"delete all", &QuarantinePanel::Abutton7}};
  // With items none of which is selected, and with an empty quarantine.
  for (bool empty : {false, true}) {
    // The second round destroys the items, so it must come after the round that needs them. Hiding
    // and opening the window makes the list notice the deletes.
    if (empty) {
      for (const std::string& item : kItems) ASSERT_TRUE(platform.files().Delete(Q(item)).ok());
      ASSERT_TRUE(driver.Choose(z->MnExit));
      OpenMainWindow();
      ASSERT_EQ(z->quarantinePanel.Qrtna.ListCount(), 0);
    }
    for (const auto& [name, button] : buttons) {
      SCOPED_TRACE(std::string(name) + (empty ? ", empty quarantine" : ""));
      backend.ClearBoxes();
      const std::vector<std::string> before = FolderNames("C:\\Kestrix\\Quarantine");
      // -1 means that no row is selected.
      ASSERT_EQ(z->quarantinePanel.Qrtna.ListIndex(), -1);
      ASSERT_TRUE(driver.Click(z->quarantinePanel.*button));
      // The selection is checked before anything is asked; otherwise a question would stand in
      // this list.
      EXPECT_EQ(Boxes(), (std::vector<std::string>{kNoSelection}));
      EXPECT_EQ(FolderNames("C:\\Kestrix\\Quarantine"), before);
      EXPECT_EQ(LogText(), "");
    }
  }
}

// A restore and each delete are events of the system's log; what did not happen is not.
TEST_F(QuarantinePanelTest, RestoresAndDeletesAreEventsOfTheSystemLog) {
  // A reference to the fake log's own vector, so entries written later show up in it and clearing
  // it drops those from start-up.
  std::vector<platform::LogEntry>& entries = platform.fakeEventLog().entries;
  entries.clear();
  SelectItem("tool.exe.exe.zeq");
  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton9));
  // This restore fails on its content, and the delete of the locked worm item fails too. Of the
  // four actions only two may leave an event.
  SelectItem("bad.exe.exe.zeq");
  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton9));
  ASSERT_TRUE(platform.fakeFiles().Lock(Q("worm.dll.dll.zeq")).ok());
  SelectItem("worm.dll.dll.zeq");
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton6));
  SelectItem("empty.exe.exe.zeq");
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton6));
  // The restore carries the path of the restored file; the delete leaves that field empty.
  EXPECT_EQ(testing_support::LoggedEvents(entries),
            (std::vector<std::string>{
                "1010 restored | " + Q("tool.exe.exe") + " |  | tool.exe.exe.zeq | restored | ",
                "1011 deleted |  |  | empty.exe.exe.zeq | deleted | ",
            }));
  entries.clear();
  ASSERT_TRUE(platform.fakeFiles().Unlock(Q("worm.dll.dll.zeq")).ok());
  SelectItem("odd.ZEQ");
  backend.AnswerNextBox(ui::MsgBoxResult::Yes);
  ASSERT_TRUE(driver.Click(z->quarantinePanel.Abutton7));
  std::vector<std::string> deleted;
  for (const platform::LogEntry& entry : entries) deleted.push_back(testing_support::FieldOf(entry, "item"));
  std::sort(deleted.begin(), deleted.end());
  // tool was restored and empty deleted above, so three of the five items remain, with one event
  // for each. Sorting keeps the check free of the order in which they are deleted.
  EXPECT_EQ(deleted, (std::vector<std::string>{"bad.exe.exe.zeq", "odd.ZEQ", "worm.dll.dll.zeq"}));
}

}  // namespace
}  // namespace app::testing
