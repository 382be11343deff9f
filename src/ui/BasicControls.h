// The simple controls: label, text box, check box, command button, frame, picture
// box, image and line.
#pragma once

#include <functional>
#include <string>

#include "ui/Control.h"
#include "ui/Icon.h"

namespace ui {

class Label : public Control {
 public:
  Label(Container& parent, std::string name, std::string caption = {}, int index = -1);
  ControlKind Kind() const override { return ControlKind::Label; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  Alignment Align() const { return align_; }
  void SetAlign(Alignment a);
  BackStyle Background() const { return backStyle_; }
  void SetBackground(BackStyle s);
  BorderStyle Border() const { return border_; }
  void SetBorder(BorderStyle b);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool on);
  /// True (the default): an `&` in the caption underlines the next character as the
  /// access key, and `&&` shows one `&`. False: the caption shows as it is, which
  /// is what a label showing data (a path, a name) needs.
  bool UseMnemonic() const { return useMnemonic_; }
  void SetUseMnemonic(bool on);

  std::function<void()> onClick;
  std::function<void()> onDblClick;
  void Click() { Raise(onClick); }
  void DblClick() { Raise(onDblClick); }

 private:
  std::string caption_;
  Alignment align_ = Alignment::Left;
  BackStyle backStyle_ = BackStyle::Opaque;
  BorderStyle border_ = BorderStyle::None;
  bool wordWrap_ = true;
  bool useMnemonic_ = true;
};

class TextBox : public Control {
 public:
  TextBox(Container& parent, std::string name, std::string text = {}, int index = -1);
  ControlKind Kind() const override { return ControlKind::TextBox; }

  const std::string& Text() const { return text_; }
  /// Sets the text; raises onChange when it differs.
  void SetText(std::string text);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool on);
  /// A multi-line box's vertical scroll bar; none by default.
  bool VerticalScrollBar() const { return verticalScrollBar_; }
  void SetVerticalScrollBar(bool on);
  bool Locked() const { return locked_; }
  void SetLocked(bool on);
  /// FixedSingle (the default): the sunken edge of an input box. None: the text sits
  /// on the form like a label's, for a box that only shows a value.
  BorderStyle Border() const { return border_; }
  void SetBorder(BorderStyle b);

  std::function<void()> onChange;
  /// The user typed: the text becomes `text` (the backend already shows it).
  void TypedByUser(std::string text);

 private:
  std::string text_;
  bool multiLine_ = false;
  bool verticalScrollBar_ = false;
  bool locked_ = false;
  BorderStyle border_ = BorderStyle::FixedSingle;
};

/// A check box's three states, with the numbers the registry and forms use.
enum class CheckState { Unchecked = 0, Checked = 1, Grayed = 2 };

class CheckBox : public Control {
 public:
  CheckBox(Container& parent, std::string name, std::string caption = {}, int index = -1);
  ControlKind Kind() const override { return ControlKind::CheckBox; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  CheckState Value() const { return value_; }
  /// Sets the state; a change raises onClick, as a click by the user does.
  void SetValue(CheckState v);
  /// Sets the state from a number: 0, 1 and 2 are taken, any other number is
  /// refused (false) and the state stays.
  bool SetValueFromNumber(long long number);

  std::function<void()> onClick;
  /// A click by the user: a checked box becomes unchecked, any other checked (the
  /// grayed state is reached only from code).
  void Click();

 private:
  std::string caption_;
  CheckState value_ = CheckState::Unchecked;
};

class CommandButton : public Control {
 public:
  CommandButton(Container& parent, std::string name, std::string caption = {}, int index = -1);
  ControlKind Kind() const override { return ControlKind::CommandButton; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  /// The button that Enter presses on its form.
  bool IsDefault() const { return default_; }
  void SetDefault(bool on);

  std::function<void()> onClick;
  void Click() { Raise(onClick); }

 private:
  std::string caption_;
  bool default_ = false;
};

/// A captioned group frame; holds controls.
class Frame : public Control, public Container {
 public:
  Frame(Container& parent, std::string name, std::string caption = {}, int index = -1);
  ControlKind Kind() const override { return ControlKind::Frame; }
  Container* AsContainer() override { return this; }
  Form& OwnerForm() override { return Control::OwnerForm(); }
  Control* AsControl() override { return this; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

 private:
  std::string caption_;
};

/// A box that shows a picture and holds controls (the panels of a form).
class PictureBox : public Control, public Container {
 public:
  PictureBox(Container& parent, std::string name, int index = -1);
  ControlKind Kind() const override { return ControlKind::PictureBox; }
  Container* AsContainer() override { return this; }
  Form& OwnerForm() override { return Control::OwnerForm(); }
  Control* AsControl() override { return this; }

  const Icon& Picture() const { return picture_; }
  void SetPicture(Icon picture);
  /// Clears the picture.
  void Cls() { SetPicture(Icon{}); }
  BorderStyle Border() const { return border_; }
  void SetBorder(BorderStyle b);

  std::function<void()> onClick;
  void Click() { Raise(onClick); }

 private:
  Icon picture_;
  BorderStyle border_ = BorderStyle::FixedSingle;
};

/// A picture without a window of its own: a plain control that only draws.
class Image : public Control {
 public:
  Image(Container& parent, std::string name, int index = -1);
  ControlKind Kind() const override { return ControlKind::Image; }

  const Icon& Picture() const { return picture_; }
  void SetPicture(Icon picture);
  /// Scales the picture to the control's size (otherwise drawn at its own size).
  bool Stretch() const { return stretch_; }
  void SetStretch(bool on);

  std::function<void()> onClick;
  void Click() { Raise(onClick); }

 private:
  Icon picture_;
  bool stretch_ = false;
};

/// A straight line drawn on its container, from (x1, y1) to (x2, y2) in pixels.
class Line : public Control {
 public:
  Line(Container& parent, std::string name, int index = -1);
  ControlKind Kind() const override { return ControlKind::Line; }

  Point From() const { return from_; }
  Point To() const { return to_; }
  void SetEnds(Point from, Point to);
  /// The line's colour is the control's ForeColor (its border colour).

 private:
  Point from_{};
  Point to_{};
};

}  // namespace ui
