// Forms' lives: loaded on first use, kept while hidden, reset by unloading; modeless showing, activation and the
// topmost band.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

namespace ui::testing {
namespace {

class FormLifecycle : public ::testing::Test {
 protected:
  Headless ui;
  std::vector<std::string> log;
  FormSlot<SampleForm> sample{ui.runtime, [this] { return std::make_unique<SampleForm>(ui.runtime, &log); }};
};

TEST_F(FormLifecycle, LoadsOnFirstUseOnlyAndStaysHidden) {
  EXPECT_FALSE(sample.IsLoaded());
  SampleForm& f = sample.Get();
  EXPECT_TRUE(f.IsLoaded());
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(&sample.Get(), &f);
  EXPECT_EQ(log, (std::vector<std::string>{"Load"}));
  EXPECT_EQ(ui.runtime.LoadedForms().size(), 1u);
}

TEST_F(FormLifecycle, HidingKeepsStateAndShowingAgainDoesNotReload) {
  sample->Show();
  sample->Command2.Click();
  sample->Hide();
  EXPECT_FALSE(sample->Visible());
  EXPECT_TRUE(sample.IsLoaded());
  sample->Show();
  EXPECT_EQ(sample->lblCount.Caption(), "1");
  EXPECT_EQ(std::count(log.begin(), log.end(), "Load"), 1);
}

TEST_F(FormLifecycle, UnloadResetsTheFormForItsNextUse) {
  SampleForm* first = &sample.Get();
  first->Command2.Click();
  sample.Unload();
  EXPECT_FALSE(sample.IsLoaded());
  EXPECT_FALSE(first->IsLoaded());
  ui.driver.Pump();  // the old instance is destroyed once no handler runs
  SampleForm& second = sample.Get();
  EXPECT_EQ(second.lblCount.Caption(), "0");
  EXPECT_EQ(log, (std::vector<std::string>{"Load", "Command2", "Unload", "Load"}));
}

TEST_F(FormLifecycle, CloseBoxUnloadsUnlessQueryUnloadCancels) {
  sample->Show();
  bool refuse = true;
  sample->onQueryUnload = [&](bool& cancel, UnloadMode mode) {
    EXPECT_EQ(mode, UnloadMode::FormControlMenu);
    cancel = refuse;
  };
  EXPECT_TRUE(ui.driver.Close(*sample));
  EXPECT_TRUE(sample.IsLoaded());
  refuse = false;
  EXPECT_TRUE(ui.driver.Close(*sample));
  EXPECT_FALSE(sample.IsLoaded());
}

TEST_F(FormLifecycle, FormCanUnloadItselfInsideItsOwnHandler) {
  // The splash unloads itself from its timer's handler; the handler's frame must
  // stay valid until it returns.
  SampleForm& f = sample.Get();
  f.Tmr.onTimer = [&] {
    sample.Unload();
    f.lblCount.SetCaption("after unload");  // still a live object here
    log.push_back("handler end");
  };
  f.Tmr.SetEnabled(true);
  ui.driver.Advance(100);
  EXPECT_FALSE(sample.IsLoaded());
  EXPECT_EQ(log.back(), "handler end");
  ui.driver.Advance(1000);  // the timer died with its form
  EXPECT_EQ(std::count(log.begin(), log.end(), "handler end"), 1);
}

TEST_F(FormLifecycle, UnloadDuringLoadLeavesNothingLoaded) {
  FormSlot<SampleForm> closing{ui.runtime, [this] {
                                 auto f = std::make_unique<SampleForm>(ui.runtime, &log);
                                 f->onLoad = [form = f.get()] { form->Unload(); };
                                 return f;
                               }};
  closing->Show();
  EXPECT_FALSE(closing.IsLoaded());
  EXPECT_TRUE(ui.backend.VisibleForms().empty());
}

TEST_F(FormLifecycle, ShowingAVisibleFormBringsItForwardAndActivates) {
  FormSlot<SampleForm> other{ui.runtime, [this] { return std::make_unique<SampleForm>(ui.runtime); }};
  sample->Show();
  other->Show();
  EXPECT_EQ(ui.backend.VisibleForms().back(), &other.Get());
  log.clear();
  sample->Show();
  EXPECT_EQ(ui.backend.VisibleForms().back(), &sample.Get());
  EXPECT_EQ(ui.runtime.ActiveForm(), &sample.Get());
  EXPECT_EQ(log, (std::vector<std::string>{"Activate"}));
  sample->Show();  // already active: no second Activate
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(FormLifecycle, TopmostFormStaysAboveOthers) {
  FormSlot<SampleForm> other{ui.runtime, [this] { return std::make_unique<SampleForm>(ui.runtime); }};
  sample->SetTopmost(true);
  sample->Show();
  other->Show();
  EXPECT_EQ(ui.backend.VisibleForms().back(), &sample.Get());
  EXPECT_TRUE(sample->Topmost());
}

TEST_F(FormLifecycle, CentredFormIsPlacedInTheMiddleOfTheScreen) {
  FormSlot<SampleForm> centred{ui.runtime, [this] {
                                 auto f = std::make_unique<SampleForm>(ui.runtime);
                                 f->SetBorder(FormBorder::None);
                                 f->SetClientSize({200, 100});
                                 f->SetStartPosition(StartUpPosition::CenterScreen);
                                 f->MnFile.SetVisible(false);  // no menu bar
                                 return f;
                               }};
  ui.backend.SetScreenSize({1000, 700});
  EXPECT_EQ(centred->Left(), 400);
  EXPECT_EQ(centred->Top(), 300);
}

TEST_F(FormLifecycle, HideLoadsAFormWithoutShowingIt) {
  sample->Hide();
  EXPECT_TRUE(sample.IsLoaded());
  EXPECT_FALSE(sample->Visible());
  EXPECT_TRUE(ui.backend.VisibleForms().empty());
}

}  // namespace
}  // namespace ui::testing
