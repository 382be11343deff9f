// Timers and the DoEvents pump: ticks on the virtual clock, no re-entry of a timer's
// handler, dropped ticks, re-entered button handlers, actions "during" a long
// handler, and message boxes that keep timers running.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace ui::testing {
namespace {

class EventLoop : public ::testing::Test {
 protected:
  Headless ui;
  FormSlot<SampleForm> form{ui.runtime, [this] { return std::make_unique<SampleForm>(ui.runtime); }};
};

TEST_F(EventLoop, TimerTicksEveryIntervalOnlyWhileEnabledAndLoaded) {
  int ticks = 0;
  Timer& t = form->Tmr;
  t.onTimer = [&] { ++ticks; };
  ui.driver.Advance(1000);
  EXPECT_EQ(ticks, 0);  // made disabled
  t.SetEnabled(true);
  ui.driver.Advance(99);
  EXPECT_EQ(ticks, 0);
  ui.driver.Advance(1);
  EXPECT_EQ(ticks, 1);
  ui.driver.Advance(250);
  EXPECT_EQ(ticks, 3);
  t.SetEnabled(false);
  ui.driver.Advance(500);
  EXPECT_EQ(ticks, 3);
}

TEST_F(EventLoop, ChangingTheIntervalRestartsTheCount) {
  int ticks = 0;
  form->Tmr.onTimer = [&] { ++ticks; };
  form->Tmr.SetEnabled(true);
  ui.driver.Advance(90);
  form->Tmr.SetInterval(50);
  ui.driver.Advance(49);
  EXPECT_EQ(ticks, 0);
  ui.driver.Advance(1);
  EXPECT_EQ(ticks, 1);
}

TEST_F(EventLoop, TimerHandlerIsNeverReenteredAndDueTicksAreDropped) {
  // A handler that yields for 350 ms of clock: the ticks that fall due meanwhile
  // reach the timer through the nested pumps and are dropped, not queued.
  Timer& t = form->Tmr;
  int depth = 0, maxDepth = 0, runs = 0;
  t.onTimer = [&] {
    ++runs;
    maxDepth = std::max(maxDepth, ++depth);
    if (runs == 1)
      for (int i = 0; i < 35; ++i) ui.runtime.DoEvents();
    --depth;
  };
  ui.loop().SetPumpTimeStep(10);
  t.SetEnabled(true);
  ui.driver.Advance(100);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(t.DroppedTicks(), 3);  // due at 200, 300 and 400 while the first ran until 450
  // Afterwards the timer goes on at its period, without a burst of the missed ticks.
  ui.loop().SetPumpTimeStep(0);
  ui.driver.Advance(100);
  EXPECT_EQ(runs, 2);
}

TEST_F(EventLoop, ClickDuringALongHandlerRunsNestedAndStopsIt) {
  // The scan pattern: the handler loops, yielding after each item, until its own
  // button's caption changes; a second click arrives during a yield.
  SampleForm& f = form.Get();
  f.Show();
  int items = 0;
  std::vector<std::string> order;
  f.Command2.onClick = [&] {
    if (f.Command2.Caption() == "扫描") {
      f.Command2.SetCaption("停止");
      order.push_back("start");
      while (f.Command2.Caption() == "停止" && items < 1000) {
        ++items;
        ui.runtime.DoEvents();
      }
      order.push_back("first returns");
    } else {
      f.Command2.SetCaption("扫描");
      order.push_back("stop");
    }
  };
  // The click lands in the second yield.
  ui.loop().DuringNextPump([&] { ui.loop().DuringNextPump([&] { EXPECT_TRUE(ui.driver.Click(f.Command2)); }); });
  EXPECT_TRUE(ui.driver.Click(f.Command2));
  EXPECT_EQ(order, (std::vector<std::string>{"start", "stop", "first returns"}));
  EXPECT_EQ(items, 2);
  EXPECT_EQ(f.Command2.Caption(), "扫描");
}

TEST_F(EventLoop, InputPendingSeesQueuedInput) {
  EXPECT_FALSE(ui.runtime.InputPending());
  ui.loop().QueueInput([] {});
  EXPECT_TRUE(ui.runtime.InputPending());
  ui.runtime.DoEvents();
  EXPECT_FALSE(ui.runtime.InputPending());
}

TEST_F(EventLoop, ModalMessageBoxKeepsTimersRunning) {
  int ticks = 0;
  form->Tmr.onTimer = [&] { ++ticks; };
  form->Tmr.SetEnabled(true);
  ui.backend.AnswerNextBox(headless::BoxAnswer{MsgBoxResult::Yes, 1000, {}});
  MsgBoxResult answer = MsgBoxResult::Cancel;
  form->Command2.onClick = [&] { answer = ui.runtime.MsgBox("确认?", MsgBoxButtons::YesNo, MsgBoxIcon::Question); };
  form->Command2.Click();
  EXPECT_EQ(answer, MsgBoxResult::Yes);
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(ui.backend.OpenBoxes(), 0);
}

TEST_F(EventLoop, TimerShowingABoxDoesNotStackBoxesFromItsOwnTicks) {
  // A timer whose handler shows a box: while the box is up the timer's later ticks
  // are dropped, so exactly one box appears.
  form->Tmr.onTimer = [&] { ui.runtime.MsgBox("过期"); };
  form->Tmr.SetEnabled(true);
  ui.backend.AnswerNextBox(headless::BoxAnswer{MsgBoxResult::Ok, 2000, {}});
  ui.driver.Advance(100);
  EXPECT_EQ(ui.backend.Boxes().size(), 1u);
  EXPECT_GE(form->Tmr.DroppedTicks(), 19);
}

TEST_F(EventLoop, PostedActionsRunAtTheNextPumpInOrder) {
  std::vector<int> seen;
  ui.runtime.Loop().Post([&] { seen.push_back(1); });
  ui.runtime.Loop().Post([&] { seen.push_back(2); });
  EXPECT_TRUE(seen.empty());
  ui.runtime.DoEvents();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(EventLoop, RunReturnsTheCodeGivenToEnd) {
  int ticks = 0;
  form->Tmr.onTimer = [&] {
    if (++ticks == 5) ui.runtime.End(3);
  };
  form->Tmr.SetEnabled(true);
  EXPECT_EQ(ui.runtime.Loop().Run(), 3);
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(ui.loop().NowMs(), 500);
  EXPECT_TRUE(ui.runtime.EndRequested());
}

}  // namespace
}  // namespace ui::testing
