// The numbering rule of native controls: creation order from 1000, containers before
// their contents, timers and lines without a number, lookup by name and array index.
#include "ui/NativeControlIds.h"

#include <gtest/gtest.h>

#include <string>

#include "UiTestSupport.h"

namespace ui::testing {
namespace {

class NumberedForm : public Form {
 public:
  explicit NumberedForm(Runtime& runtime) : Form(runtime, "NumberedForm") {}
  Timer Tmr{*this, "Tmr", 100, false};
  Label lblTitle{*this, "lblTitle"};
  PictureBox Panel{*this, "Panel"};
  Line Line1{Panel, "Line1"};
  Frame Frame1{Panel, "Frame1"};
  ControlArray<CheckBox> chkOption{Frame1, "chkOption", 2};
  CommandButton Command1{Panel, "Command1"};
  TextBox Text1{*this, "Text1"};
};

TEST(NativeControlIds, NumbersInCreationOrderContainersFirstWithoutTimersAndLines) {
  Headless ui;
  NumberedForm form(ui.runtime);
  const NativeControlIds ids(form);
  struct Case {
    const Control* control;
    int id;
  };
  const Case cases[] = {{&form.lblTitle, 1000},
                        {&form.Panel, 1001},
                        {&form.Frame1, 1002},
                        {&form.chkOption[0], 1003},
                        {&form.chkOption[1], 1004},
                        {&form.Command1, 1005},
                        {&form.Text1, 1006},
                        {&form.Tmr, 0},
                        {&form.Line1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ids.IdOf(*c.control), c.id) << c.control->Name();
    if (c.id != 0) {
      EXPECT_EQ(ids.WithId(c.id), c.control) << c.id;
    }
  }
  EXPECT_EQ(ids.Controls().size(), 7u);
  EXPECT_EQ(ids.NextFree(), 1007);
  EXPECT_EQ(ids.WithId(999), nullptr);
  EXPECT_EQ(ids.WithId(1007), nullptr);
}

TEST(NativeControlIds, FindsControlsByNameAndArrayIndex) {
  Headless ui;
  NumberedForm form(ui.runtime);
  const NativeControlIds ids(form);
  EXPECT_EQ(ids.Find("Command1"), &form.Command1);
  EXPECT_EQ(ids.Find("chkOption", 1), &form.chkOption[1]);
  EXPECT_EQ(ids.Find("chkOption"), nullptr);  // an array element needs its index
  EXPECT_EQ(ids.Find("Command1", 0), nullptr);
  EXPECT_EQ(ids.Find("Tmr"), nullptr);  // no window, no number
  EXPECT_EQ(ids.Find("Missing"), nullptr);
}

}  // namespace
}  // namespace ui::testing
