// How backends number the native controls of a form, so that tests and tools that
// find a control by its number (GetDlgItem) agree with the windows the backend makes.
#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "ui/Control.h"

namespace ui {

class Form;

/// The number of a form's first native control.
inline constexpr int kFirstNativeControlId = 1000;

/// Whether controls of `kind` get a native window (and so a number): timers and
/// lines have none.
bool HasNativeWindow(ControlKind kind);

/// The numbers of a form's native controls as the form holds them now: from
/// kFirstNativeControlId in creation order, containers before their contents,
/// controls without a native window left out. A control made after the form has
/// loaded (a grown control array) gets the next number after the last one given.
class NativeControlIds {
 public:
  explicit NativeControlIds(Form& form);

  /// The controls in the order of their numbers.
  const std::vector<Control*>& Controls() const { return controls_; }
  /// The number of `control`; 0 when it has none (a timer, a line, another form's control).
  int IdOf(const Control& control) const;
  /// The control with number `id`; nullptr when there is none.
  Control* WithId(int id) const;
  /// The control called `name` (element `index` of a control array; -1 for a plain
  /// control); nullptr when the form has no such control with a number.
  Control* Find(std::string_view name, int index = -1) const;
  /// The number the next control made after loading gets.
  int NextFree() const { return kFirstNativeControlId + static_cast<int>(controls_.size()); }

 private:
  std::vector<Control*> controls_;
  std::map<const Control*, int> ids_;
};

}  // namespace ui
