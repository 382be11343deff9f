// Property setters and user input of the simple controls.
#include "ui/BasicControls.h"

#include <algorithm>
#include <cstdlib>

namespace ui {

namespace {
template <class T>
bool Assign(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}
}  // namespace

Label::Label(Container& parent, std::string name, std::string caption, int index)
    : Control(parent, std::move(name), index), caption_(std::move(caption)) {}

void Label::SetCaption(std::string caption) {
  if (Assign(caption_, std::move(caption))) Notify(Property::Caption);
}
void Label::SetAlign(Alignment a) {
  if (Assign(align_, a)) Notify(Property::Alignment);
}
void Label::SetBackground(BackStyle s) {
  if (Assign(backStyle_, s)) Notify(Property::Style);
}
void Label::SetBorder(BorderStyle b) {
  if (Assign(border_, b)) Notify(Property::Style);
}
void Label::SetWordWrap(bool on) {
  if (Assign(wordWrap_, on)) Notify(Property::Style);
}
void Label::SetUseMnemonic(bool on) {
  if (Assign(useMnemonic_, on)) Notify(Property::Style);
}

TextBox::TextBox(Container& parent, std::string name, std::string text, int index)
    : Control(parent, std::move(name), index), text_(std::move(text)) {
  SetBackColor(gfx::SystemColor(gfx::sys::Window));
}

void TextBox::SetText(std::string text) {
  if (!Assign(text_, std::move(text))) return;
  Notify(Property::Text);
  Raise(onChange);
}

void TextBox::TypedByUser(std::string text) {
  if (!Assign(text_, std::move(text))) return;
  Raise(onChange);
}

void TextBox::SetMultiLine(bool on) {
  if (Assign(multiLine_, on)) Notify(Property::Style);
}
void TextBox::SetVerticalScrollBar(bool on) {
  if (Assign(verticalScrollBar_, on)) Notify(Property::Style);
}
void TextBox::SetLocked(bool on) {
  if (Assign(locked_, on)) Notify(Property::Style);
}
void TextBox::SetBorder(BorderStyle b) {
  if (Assign(border_, b)) Notify(Property::Style);
}

CheckBox::CheckBox(Container& parent, std::string name, std::string caption, int index)
    : Control(parent, std::move(name), index), caption_(std::move(caption)) {}

void CheckBox::SetCaption(std::string caption) {
  if (Assign(caption_, std::move(caption))) Notify(Property::Caption);
}

void CheckBox::SetValue(CheckState v) {
  if (!Assign(value_, v)) return;
  Notify(Property::Value);
  Raise(onClick);
}

bool CheckBox::SetValueFromNumber(long long number) {
  if (number < 0 || number > 2) return false;
  SetValue(static_cast<CheckState>(number));
  return true;
}

void CheckBox::Click() { SetValue(value_ == CheckState::Checked ? CheckState::Unchecked : CheckState::Checked); }

CommandButton::CommandButton(Container& parent, std::string name, std::string caption, int index)
    : Control(parent, std::move(name), index), caption_(std::move(caption)) {}

void CommandButton::SetCaption(std::string caption) {
  if (Assign(caption_, std::move(caption))) Notify(Property::Caption);
}
void CommandButton::SetDefault(bool on) {
  if (Assign(default_, on)) Notify(Property::Style);
}

Frame::Frame(Container& parent, std::string name, std::string caption, int index)
    : Control(parent, std::move(name), index), caption_(std::move(caption)) {}

void Frame::SetCaption(std::string caption) {
  if (Assign(caption_, std::move(caption))) Notify(Property::Caption);
}

PictureBox::PictureBox(Container& parent, std::string name, int index) : Control(parent, std::move(name), index) {}

void PictureBox::SetPicture(Icon picture) {
  picture_ = std::move(picture);
  Notify(Property::Picture);
}
void PictureBox::SetBorder(BorderStyle b) {
  if (Assign(border_, b)) Notify(Property::Style);
}

Image::Image(Container& parent, std::string name, int index) : Control(parent, std::move(name), index) {}

void Image::SetPicture(Icon picture) {
  picture_ = std::move(picture);
  Notify(Property::Picture);
}
void Image::SetStretch(bool on) {
  if (Assign(stretch_, on)) Notify(Property::Picture);
}

Line::Line(Container& parent, std::string name, int index) : Control(parent, std::move(name), index) {
  SetForeColor(gfx::SystemColor(gfx::sys::WindowText));
}

void Line::SetEnds(Point from, Point to) {
  from_ = from;
  to_ = to;
  Move(std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x) + 1, std::abs(to.y - from.y) + 1);
  Notify(Property::Value);
}

}  // namespace ui
