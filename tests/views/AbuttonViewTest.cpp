// The form views of the skinned button and the progress bar: one click per click,
// keyboard and disabled behaviour, cursor, colours.
#include "views/AbuttonView.h"
#include "views/ProgressBarView.h"

#include <gtest/gtest.h>

#include <functional>

#include "gfx/RasterCanvas.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/Runtime.h"
#include "ui/headless/Driver.h"
#include "ui/headless/HeadlessBackend.h"

namespace views {
namespace {

class ButtonForm final : public ui::Form {
 public:
  explicit ButtonForm(ui::Runtime& r) : Form(r, "ButtonForm") {
    Button.Move(10, 10, 80, 30);
    Bar.Move(10, 50, 281, 17);
    Button->onClick = [this] { ++clicks; };
  }
  ui::Hosted<AbuttonView> Button{*this, "Button", "扫描"};
  ui::Hosted<ProgressBarView> Bar{*this, "Bar"};
  int clicks = 0;
};

class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { form.Show(); }
  ui::headless::Backend backend;
  ui::Runtime runtime{backend, "Kestrix"};
  ui::headless::Driver driver{backend};
  ButtonForm form{runtime};
  ui::PointerEvent At(int x, int y, ui::MouseButton b = ui::MouseButton::None) {
    return ui::PointerEvent{{x, y}, b, b == ui::MouseButton::None ? 0 : static_cast<int>(b), 0};
  }
};

TEST_F(ViewsTest, OneClickOfTheUserIsOneClick) {
  ASSERT_TRUE(driver.Click(form.Button));
  EXPECT_EQ(form.clicks, 1);
  ASSERT_TRUE(driver.Click(form.Button));
  EXPECT_EQ(form.clicks, 2);
}

TEST_F(ViewsTest, APressPostedWithoutAMoveStillClicksOnce) {
  form.Button.DeliverPointerDown(At(40, 15, ui::MouseButton::Left));
  form.Button.DeliverPointerUp(At(40, 15, ui::MouseButton::Left));
  EXPECT_EQ(form.clicks, 1);
}

TEST_F(ViewsTest, ReleasingOutsideTheButtonIsNoClick) {
  form.Button.DeliverPointerMove(At(40, 15));
  form.Button.DeliverPointerDown(At(40, 15, ui::MouseButton::Left));
  form.Button.DeliverPointerMove(At(200, 15));
  form.Button.DeliverPointerUp(At(200, 15, ui::MouseButton::Left));
  EXPECT_EQ(form.clicks, 0);
}

TEST_F(ViewsTest, SpaceAndEnterClickOnceOnRelease) {
  form.Button.DeliverFocus(true);
  for (int key : {32, 13}) {
    form.Button.DeliverKeyDown(key);
    EXPECT_EQ(form.clicks, key == 32 ? 0 : 1);
    form.Button.DeliverKeyUp(key);
  }
  EXPECT_EQ(form.clicks, 2);
}

TEST_F(ViewsTest, ADisabledButtonTakesNoClick) {
  form.Button.SetEnabled(false);
  EXPECT_FALSE(driver.Click(form.Button));
  form.Button->Click();
  form.Button.DeliverPointerDown(At(40, 15, ui::MouseButton::Left));
  form.Button.DeliverPointerUp(At(40, 15, ui::MouseButton::Left));
  EXPECT_EQ(form.clicks, 0);
  form.Button.SetEnabled(true);
  form.Button->Click();
  EXPECT_EQ(form.clicks, 1);
}

TEST_F(ViewsTest, ACaptureTakenByAnotherWindowEndsTheHoverAndAMousePress) {
  struct Case {
    const char* name;
    /// Input before another window (a message box) takes the capture.
    std::function<void()> before;
    /// Input after it.
    std::function<void()> after;
    /// Still shown pressed once the capture is gone.
    bool stillPressed;
    int clicks;
  };
  const Case cases[] = {
      {"the pointer over it", [&] { form.Button.DeliverPointerMove(At(40, 15)); }, [] {}, false, 0},
      {"the left button held on it",
       [&] {
         form.Button.DeliverPointerMove(At(40, 15));
         form.Button.DeliverPointerDown(At(40, 15, ui::MouseButton::Left));
       },
       [&] { form.Button.DeliverPointerUp(At(40, 15, ui::MouseButton::Left)); }, false, 0},
      // The keyboard's press is not the capture's: it still clicks on release.
      {"Space held on it",
       [&] {
         form.Button.DeliverFocus(true);
         form.Button.DeliverPointerMove(At(40, 15));
         form.Button.DeliverKeyDown(32);
       },
       [&] { form.Button.DeliverKeyUp(32); }, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.clicks = 0;
    c.before();
    ASSERT_TRUE(form.Button.Captured());
    ASSERT_TRUE(form.Button->Button().IsHovering());
    const int repaints = form.Button.RepaintRequests();
    form.Button.CaptureLostByBackend();
    EXPECT_FALSE(form.Button.Captured());
    EXPECT_FALSE(form.Button->Button().IsHovering());
    EXPECT_GT(form.Button.RepaintRequests(), repaints);
    EXPECT_EQ(form.Button->Button().IsPressed(), c.stillPressed);
    c.after();
    EXPECT_FALSE(form.Button->Button().IsPressed());
    EXPECT_EQ(form.clicks, c.clicks);
    // The next move over it hovers again.
    form.Button.DeliverPointerMove(At(41, 15));
    EXPECT_TRUE(form.Button->Button().IsHovering());
    form.Button.DeliverPointerMove(At(200, 15));
    form.Button.DeliverFocus(false);
  }
}

TEST_F(ViewsTest, ButtonsUseStyleSevenAndShowTheHandWhenAsked) {
  EXPECT_EQ(form.Button->Button().ButtonStyle(), controls::Abutton::Style::Glass);
  EXPECT_EQ(form.Button->Button().ButtonShape(), controls::Abutton::Shape::Rectangle);
  EXPECT_EQ(form.Button->Caption(), "扫描");
  form.Button->Button().SetHandPointer(true);
  form.Button.DeliverPointerMove(At(40, 15));
  // The hand shows from the next repaint, which the backend asks for.
  gfx::RasterCanvas canvas({80, 30});
  form.Button->Paint(canvas);
  EXPECT_EQ(form.Button.Cursor(), ui::MousePointer::Hand);
  form.Button.DeliverPointerMove(At(200, 15));
  form.Button->Paint(canvas);
  EXPECT_EQ(form.Button.Cursor(), ui::MousePointer::Default);
}

TEST_F(ViewsTest, BarsAreTheProgramsBlueAndFollowTheirValue) {
  EXPECT_EQ(form.Bar->Bar().Color(), 12937777u);
  EXPECT_EQ(form.Bar->Bar().Color2(), 12937777u);
  EXPECT_EQ(form.Bar->Bar().Style(), 0);
  EXPECT_EQ(form.Bar->Max(), 100);
  const int before = form.Bar.RepaintRequests();
  form.Bar->SetValue(35);
  EXPECT_EQ(form.Bar->Value(), 35);
  EXPECT_GT(form.Bar.RepaintRequests(), before);
  EXPECT_EQ(form.Bar->Bar().GetSize(), (gfx::Size{281, 17}));
}

}  // namespace
}  // namespace views
