// The peers of the simple controls shown by system windows: label (static), text box
// (edit), check box and command button (button).
#pragma once

#include "ui/BasicControls.h"
#include "ui/win32/ControlPeer.h"

#include <windows.h>

namespace ui::win32 {

class LabelPeer final : public NativeControl {
 public:
  LabelPeer(FormWindow& form, Label& label, HWND parent, int id);
  void Command(WORD code) override;
  /// A transparent label shows its container's colour.
  Color Background() const override;

 private:
  void ApplyOwn(const Change& change) override;
  Label& label_;
};

class TextBoxPeer final : public NativeControl {
 public:
  TextBoxPeer(FormWindow& form, TextBox& box, HWND parent, int id);
  void Command(WORD code) override;

 private:
  void ApplyOwn(const Change& change) override;
  void ApplyStyle();
  TextBox& box_;
};

class CheckBoxPeer final : public NativeControl {
 public:
  CheckBoxPeer(FormWindow& form, CheckBox& box, HWND parent, int id);
  void Command(WORD code) override;

 private:
  void ApplyOwn(const Change& change) override;
  CheckBox& box_;
};

class CommandButtonPeer final : public NativeControl {
 public:
  CommandButtonPeer(FormWindow& form, CommandButton& button, HWND parent, int id);
  void Command(WORD code) override;

 private:
  void ApplyOwn(const Change& change) override;
  CommandButton& button_;
};

}  // namespace ui::win32
