// Message boxes, the folder picker and popup menus in the headless backend:
// scripted answers and the record of what was shown.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace ui::testing {
namespace {

class Dialogs : public ::testing::Test {
 protected:
  Headless ui;
};

TEST_F(Dialogs, BoxesAreRecordedWithTheApplicationTitleWhenGivenNoCaption) {
  ui.backend.AnswerNextBox(MsgBoxResult::No);
  EXPECT_EQ(ui.runtime.MsgBox("确认要还原这个文件?", MsgBoxButtons::YesNo, MsgBoxIcon::Question, "/警告"),
            MsgBoxResult::No);
  EXPECT_EQ(ui.runtime.MsgBox("Error to Read Date in Your System !", MsgBoxButtons::Ok, MsgBoxIcon::Critical),
            MsgBoxResult::Ok);
  EXPECT_EQ(ui.runtime.MsgBox("空标题", MsgBoxButtons::Ok, MsgBoxIcon::None, ""), MsgBoxResult::Ok);
  const auto& boxes = ui.backend.Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "确认要还原这个文件?");
  EXPECT_EQ(boxes[0].caption, "/警告");
  EXPECT_EQ(boxes[0].buttons, MsgBoxButtons::YesNo);
  EXPECT_EQ(boxes[0].icon, MsgBoxIcon::Question);
  EXPECT_TRUE(boxes[0].scripted);
  EXPECT_EQ(boxes[1].caption, "Kestrix");
  EXPECT_EQ(boxes[1].icon, MsgBoxIcon::Critical);
  EXPECT_FALSE(boxes[1].scripted);
  EXPECT_EQ(boxes[2].caption, "");
}

TEST_F(Dialogs, AnswerThatTheBoxDoesNotOfferIsRefused) {
  ui.backend.AnswerNextBox(MsgBoxResult::Yes);
  EXPECT_EQ(ui.runtime.MsgBox("x", MsgBoxButtons::OkCancel), MsgBoxResult::Ok);
  EXPECT_FALSE(ui.backend.Boxes().back().scripted);
}

TEST(MsgBoxAnswers, DefaultAndDismissAnswersPerButtonSet) {
  struct Case {
    MsgBoxButtons buttons;
    MsgBoxResult first;
    MsgBoxResult dismiss;
  };
  const Case cases[] = {
      {MsgBoxButtons::Ok, MsgBoxResult::Ok, MsgBoxResult::Ok},
      {MsgBoxButtons::OkCancel, MsgBoxResult::Ok, MsgBoxResult::Cancel},
      {MsgBoxButtons::YesNo, MsgBoxResult::Yes, MsgBoxResult::No},
      {MsgBoxButtons::YesNoCancel, MsgBoxResult::Yes, MsgBoxResult::Cancel},
      {MsgBoxButtons::RetryCancel, MsgBoxResult::Retry, MsgBoxResult::Cancel},
      {MsgBoxButtons::AbortRetryIgnore, MsgBoxResult::Abort, MsgBoxResult::Abort},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultAnswer(c.buttons), c.first);
    EXPECT_EQ(DismissAnswer(c.buttons), c.dismiss);
    EXPECT_TRUE(IsAnswerOf(c.buttons, c.first));
    EXPECT_TRUE(IsAnswerOf(c.buttons, c.dismiss));
  }
  EXPECT_FALSE(IsAnswerOf(MsgBoxButtons::YesNo, MsgBoxResult::Ok));
}

TEST_F(Dialogs, ActionWhileABoxIsOpenRunsNestedInsideIt) {
  // The scan's stop click arriving while its completion box is up.
  std::vector<std::string> order;
  ui.backend.AnswerNextBox(headless::BoxAnswer{MsgBoxResult::Ok, 0, [&] {
                                                 order.push_back("inside");
                                                 EXPECT_EQ(ui.backend.OpenBoxes(), 1);
                                               }});
  ui.runtime.MsgBox("病毒扫描完成 !", MsgBoxButtons::Ok, MsgBoxIcon::Information);
  order.push_back("after");
  EXPECT_EQ(order, (std::vector<std::string>{"inside", "after"}));
}

TEST_F(Dialogs, FolderPickerAnswersFromTheScriptAndCancelsOtherwise) {
  ui.backend.AnswerNextFolderPicker("C:\\data");
  EXPECT_EQ(ui.runtime.BrowseForFolder(nullptr, "选择路径 / 目录执行扫描 :"), "C:\\data");
  EXPECT_EQ(ui.runtime.BrowseForFolder(nullptr, "again"), "");
  EXPECT_EQ(ui.backend.FolderPickerTitles(), (std::vector<std::string>{"选择路径 / 目录执行扫描 :", "again"}));
}

class TrayForm : public Form {
 public:
  explicit TrayForm(Runtime& r) : Form(r, "FrmTest") {
    bbb.SetVisible(false);
    Menu.SetVisible(false);
    MnHidden.SetVisible(false);
  }
  ui::Menu bbb{*this, "bbb", "bbb"};
  ui::Menu l3{bbb, "l3", "on"};
  ui::Menu Menu{*this, "Menu", "Menu"};
  ui::Menu MnStart{Menu, "MnStart", "还原主界面"};
  ui::Menu MnHidden{Menu, "MnHidden", "隐藏项"};
  ui::Menu MnEprogram{Menu, "MnEprogram", "退出程序"};
};

TEST_F(Dialogs, PopupMenuRecordsVisibleItemsAndRunsTheScriptedChoice) {
  TrayForm form(ui.runtime);
  int started = 0;
  form.MnStart.onClick = [&] { ++started; };
  ui.backend.ChooseInNextPopup("MnStart");
  form.PopupMenu(form.Menu);
  EXPECT_EQ(started, 1);
  ASSERT_EQ(ui.backend.Popups().size(), 1u);
  EXPECT_EQ(ui.backend.Popups()[0].menuName, "Menu");
  EXPECT_EQ(ui.backend.Popups()[0].visibleItems, (std::vector<std::string>{"还原主界面", "退出程序"}));
  // A hidden item cannot be chosen.
  int hidden = 0;
  form.MnHidden.onClick = [&] { ++hidden; };
  ui.backend.ChooseInNextPopup("MnHidden");
  form.PopupMenu(form.Menu);
  EXPECT_EQ(hidden, 0);
}

TEST_F(Dialogs, MenuItemsInAnInvisibleMenuCannotBeChosenFromTheBar) {
  TrayForm form(ui.runtime);
  form.Show();
  int clicks = 0;
  form.l3.onClick = [&] { ++clicks; };
  EXPECT_FALSE(ui.driver.Choose(form.l3));
  form.l3.Click();  // code may still call the handler, as Command4 does
  EXPECT_EQ(clicks, 1);
}

TEST_F(Dialogs, TrayIconAddsOnceDeliversMouseMessagesAndGoesAwayWhenRemoved) {
  TrayIcon tray(ui.runtime);
  tray.SetTip("正在实时扫描中 - Kestrix");
  std::vector<TrayMouse> seen;
  tray.onMouse = [&](TrayMouse m) { seen.push_back(m); };
  EXPECT_FALSE(ui.driver.Tray(tray, TrayMouse::RightUp));
  tray.Add();
  tray.Add();
  EXPECT_EQ(ui.backend.TrayIcons().size(), 1u);
  EXPECT_EQ(ui.backend.TrayAdds(), 1);
  EXPECT_TRUE(ui.driver.Tray(tray, TrayMouse::LeftDoubleClick));
  EXPECT_TRUE(ui.driver.Tray(tray, TrayMouse::RightUp));
  EXPECT_EQ(seen, (std::vector<TrayMouse>{TrayMouse::LeftDoubleClick, TrayMouse::RightUp}));
  EXPECT_EQ(static_cast<int>(TrayMouse::RightUp), 517);
  tray.Remove();
  EXPECT_TRUE(ui.backend.TrayIcons().empty());
}

}  // namespace
}  // namespace ui::testing
