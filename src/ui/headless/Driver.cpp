// Scripted user input through the model's user-input entry points.
#include "ui/headless/Driver.h"

namespace ui::headless {

bool Driver::CanInteract(const Control& c) {
  const Form& form = c.OwnerForm();
  return form.IsLoaded() && form.Visible() && c.IsVisibleInForm() && c.IsEffectivelyEnabled();
}

bool Driver::Click(CommandButton& b) {
  if (!CanInteract(b)) return false;
  b.Click();
  return true;
}

bool Driver::Click(Label& l) {
  if (!CanInteract(l)) return false;
  l.Click();
  return true;
}

bool Driver::DoubleClick(Label& l) {
  if (!CanInteract(l)) return false;
  // A double click is a click followed by the double-click event.
  l.Click();
  l.DblClick();
  return true;
}

bool Driver::Click(CheckBox& c) {
  if (!CanInteract(c)) return false;
  c.Click();
  return true;
}

bool Driver::Click(PictureBox& p) {
  if (!CanInteract(p)) return false;
  p.Click();
  return true;
}

bool Driver::Click(Image& i) {
  if (!CanInteract(i)) return false;
  i.Click();
  return true;
}

bool Driver::Click(CustomHost& h) {
  if (!CanInteract(h)) return false;
  h.ClickCentre();
  return true;
}

bool Driver::Choose(Menu& item) {
  const Form& form = item.OwnerForm();
  if (!form.IsLoaded() || !form.Visible() || !form.Enabled() || item.IsSeparator()) return false;
  for (const Menu* m = &item; m; m = m->Parent())
    if (!m->Visible() || !m->Enabled()) return false;
  item.Click();
  return true;
}

bool Driver::Type(TextBox& t, std::string text) {
  if (!CanInteract(t) || t.Locked()) return false;
  t.TypedByUser(std::move(text));
  return true;
}

bool Driver::SetChecked(CheckBox& c, bool checked) {
  if (!CanInteract(c)) return false;
  for (int i = 0; i < 2 && (c.Value() == CheckState::Checked) != checked; ++i) c.Click();
  return true;
}

bool Driver::Select(ListBox& l, int index) {
  if (!CanInteract(l) || index < 0 || index >= l.ListCount()) return false;
  l.SelectedByUser(index);
  return true;
}

bool Driver::ClickRow(ListView& v, int row, bool extend) {
  if (!CanInteract(v) || row < 0 || row >= v.Count()) return false;
  v.RowClickedByUser(row, extend);
  return true;
}

bool Driver::CheckRow(ListView& v, int row, bool checked) {
  if (!CanInteract(v) || !v.CheckBoxes() || row < 0 || row >= v.Count()) return false;
  v.CheckedByUser(row, checked);
  return true;
}

bool Driver::ClickColumn(ListView& v, int column) {
  if (!CanInteract(v) || column < 0 || column >= static_cast<int>(v.Columns().size())) return false;
  v.ColumnClickedByUser(column);
  return true;
}

bool Driver::Tray(TrayIcon& icon, TrayMouse message) {
  if (!icon.IsAdded()) return false;
  icon.MouseMessage(message);
  return true;
}

bool Driver::Close(Form& f) {
  if (!f.IsLoaded() || !f.Visible() || !f.ControlBox() || f.Border() == FormBorder::None) return false;
  f.CloseByUser();
  return true;
}

}  // namespace ui::headless
