// The base of every control of a form: name, place in its container, the common
// properties, and how a change reaches the backend and an event reaches the form.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/Types.h"

namespace ui {

class Control;
class Form;
class Runtime;

/// What kind of control a model object is; backends pick the native window by it.
enum class ControlKind {
  Label,
  TextBox,
  CheckBox,
  CommandButton,
  Frame,
  PictureBox,
  Image,
  Line,
  ListView,
  ListBox,
  FileListBox,
  Timer,
  CustomHost,
};

/// Which property of a control changed. Row-level kinds carry the row in Change::index.
enum class Property {
  Caption,
  Text,
  Visible,
  Enabled,
  Bounds,
  ForeColor,
  BackColor,
  Font,
  ToolTip,
  MousePointer,
  Value,
  Alignment,
  Style,
  Picture,
  Interval,
  Items,           ///< the whole row set was replaced
  ItemInserted,    ///< a row was inserted at index
  ItemRemoved,     ///< the row at index was removed
  ItemChanged,     ///< texts, icon, check or selection of the row at index changed
  ItemsReordered,  ///< same rows, new order (sorting)
  Selection,       ///< the selected row(s) changed
  Columns,
  ImageLists,
  Repaint,
  Capture,
  Region,
};

struct Change {
  Property property;
  int index = -1;
};

/// A control or a form: something that holds controls.
class Container {
 public:
  virtual ~Container() = default;
  Container() = default;
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  /// The form this container belongs to (a form is its own).
  virtual Form& OwnerForm() = 0;
  /// This container as a control (frames, picture boxes); nothing for a form.
  virtual Control* AsControl() { return nullptr; }
  /// Direct children, in creation order (which is also the stacking order, last on top).
  const std::vector<Control*>& Children() const { return children_; }

 private:
  friend class Control;
  std::vector<Control*> children_;
};

/// A control of a form. Created as a member of its form (or inside a frame or
/// picture box of that form) and named as the form names it. Setting a property
/// tells the backend; events are std::function members that the form assigns.
class Control {
 public:
  /// Registers the control with `parent`. `index` is its index in a control array
  /// (-1 when it is not in one).
  Control(Container& parent, std::string name, int index = -1);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  virtual ControlKind Kind() const = 0;
  virtual Container* AsContainer() { return nullptr; }

  const std::string& Name() const { return name_; }
  int Index() const { return index_; }
  Container& Parent() const { return *parent_; }
  Form& OwnerForm() const { return parent_->OwnerForm(); }
  Runtime& GetRuntime() const;

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Visible here and in every container up to the form (the form's own visibility not counted).
  bool IsVisibleInForm() const;
  /// Enabled here, in every container and on the form.
  bool IsEffectivelyEnabled() const;

  /// Position in the container's client area and size, in pixels.
  Rect Bounds() const { return bounds_; }
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }
  void Move(int left, int top, int width, int height);
  void Move(int left, int top) { Move(left, top, Width(), Height()); }

  Color ForeColor() const { return foreColor_; }
  void SetForeColor(Color c);
  Color BackColor() const { return backColor_; }
  void SetBackColor(Color c);
  const Font& GetFont() const { return font_; }
  void SetFont(const Font& f);
  void SetBold(bool bold);
  const std::string& ToolTip() const { return toolTip_; }
  void SetToolTip(std::string text);
  MousePointer Pointer() const { return pointer_; }
  void SetPointer(MousePointer p);
  /// Free text for the form's own use (never shown).
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  /// For containers and backends: the form finished loading or unloading.
  virtual void FormLoadStateChanged() {}
  /// For control arrays grown after the form loaded: lets the backend create the
  /// native control. Called once the derived object is fully made.
  void Realize();
  /// For ControlArray: the element's index, set before the element is realized.
  void SetArrayIndex(int index) { index_ = index; }

 protected:
  /// Tells the backend (when the form is loaded) that a property changed.
  void Notify(Property p, int index = -1);
  /// Runs an event handler as an event of the program (re-entrancy bookkeeping,
  /// deferred unloading). A handler may replace itself while it runs.
  template <class... Params, class... Args>
  void Raise(const std::function<void(Params...)>& handler, Args&&... args);
  /// Called after Notify for properties that the model itself reacts to.
  virtual void PropertyChanged(Property) {}

 private:
  Container* parent_;
  std::string name_;
  int index_;
  bool visible_ = true;
  bool enabled_ = true;
  Rect bounds_{};
  Color foreColor_ = gfx::SystemColor(gfx::sys::WindowText);
  Color backColor_ = gfx::SystemColor(gfx::sys::ButtonFace);
  Font font_ = DefaultFont();
  std::string toolTip_;
  MousePointer pointer_ = MousePointer::Default;
  std::string tag_;
};

/// Calls `f` for every control under `container`, depth first, parents before children.
void ForEachControl(Container& container, const std::function<void(Control&)>& f);

}  // namespace ui

#include "ui/Runtime.h"

namespace ui {

template <class... Params, class... Args>
void Control::Raise(const std::function<void(Params...)>& handler, Args&&... args) {
  if (!handler) return;
  auto copy = handler;
  GetRuntime().Dispatch([&] { copy(std::forward<Args>(args)...); });
}

}  // namespace ui
