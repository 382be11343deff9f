// Scripted user input for tests: clicks, typing, selection and check marks, each
// refused (false) where a user could not do it: a hidden form, a hidden or disabled
// control, a locked text box.
#pragma once

#include <string>

#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/TrayIcon.h"
#include "ui/headless/HeadlessBackend.h"

namespace ui::headless {

class Driver {
 public:
  explicit Driver(Backend& backend) : backend_(&backend) {}

  /// True when a user could reach the control: its form loaded and visible, the
  /// control and its containers visible and enabled.
  static bool CanInteract(const Control& c);

  bool Click(CommandButton& b);
  bool Click(Label& l);
  bool DoubleClick(Label& l);
  bool Click(CheckBox& c);
  bool Click(PictureBox& p);
  bool Click(Image& i);
  /// Moves onto the control's centre, presses and releases the left button.
  bool Click(CustomHost& h);
  /// Chooses an item of the form's menu bar (the item and its menus visible and enabled).
  bool Choose(Menu& item);
  /// Replaces the text as a user typing it would.
  bool Type(TextBox& t, std::string text);
  /// Clicks the box until it shows `checked` (a grayed box counts as not checked).
  bool SetChecked(CheckBox& c, bool checked);
  bool Select(ListBox& l, int index);
  bool ClickRow(ListView& v, int row, bool extend = false);
  bool CheckRow(ListView& v, int row, bool checked);
  bool ClickColumn(ListView& v, int column);
  /// A mouse message over a tray icon that is in the notification area.
  bool Tray(TrayIcon& icon, TrayMouse message);
  /// The close box of a visible form that has one.
  bool Close(Form& f);

  /// Lets pending events run (as an idle program does).
  void Pump() { backend_->GetLoop().RunPending(); }
  void Advance(std::int64_t ms) { backend_->GetLoop().Advance(ms); }

 private:
  Backend* backend_;
};

}  // namespace ui::headless
