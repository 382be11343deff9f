// Control bookkeeping: registration with the container, common properties, and
// notifying the backend of changes.
#include "ui/Control.h"

#include <algorithm>

#include "ui/Form.h"

namespace ui {

Control::Control(Container& parent, std::string name, int index)
    : parent_(&parent), name_(std::move(name)), index_(index) {
  parent_->children_.push_back(this);
}

Control::~Control() {
  Form& form = OwnerForm();
  if (form.IsLoaded() && form.Peer()) form.Peer()->ControlRemoved(*this);
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
}

Runtime& Control::GetRuntime() const { return OwnerForm().GetRuntime(); }

void Control::Realize() {
  Form& form = OwnerForm();
  if (form.IsLoaded() && form.Peer()) form.Peer()->ControlAdded(*this);
  FormLoadStateChanged();
}

void Control::Notify(Property p, int index) {
  Form& form = OwnerForm();
  if (form.IsLoaded() && form.Peer()) form.Peer()->ControlChanged(*this, Change{p, index});
  PropertyChanged(p);
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Notify(Property::Visible);
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Notify(Property::Enabled);
}

bool Control::IsVisibleInForm() const {
  for (const Control* c = this; c; c = c->parent_->AsControl())
    if (!c->visible_) return false;
  return true;
}

bool Control::IsEffectivelyEnabled() const {
  for (const Control* c = this; c; c = c->parent_->AsControl())
    if (!c->enabled_) return false;
  return OwnerForm().Enabled();
}

void Control::Move(int left, int top, int width, int height) {
  Rect r{left, top, left + std::max(width, 0), top + std::max(height, 0)};
  if (r == bounds_) return;
  bounds_ = r;
  Notify(Property::Bounds);
}

void Control::SetForeColor(Color c) {
  if (foreColor_ == c) return;
  foreColor_ = c;
  Notify(Property::ForeColor);
}

void Control::SetBackColor(Color c) {
  if (backColor_ == c) return;
  backColor_ = c;
  Notify(Property::BackColor);
}

void Control::SetFont(const Font& f) {
  if (font_ == f) return;
  font_ = f;
  Notify(Property::Font);
}

void Control::SetBold(bool bold) {
  Font f = font_;
  f.bold = bold;
  SetFont(f);
}

void Control::SetToolTip(std::string text) {
  if (toolTip_ == text) return;
  toolTip_ = std::move(text);
  Notify(Property::ToolTip);
}

void Control::SetPointer(MousePointer p) {
  if (pointer_ == p) return;
  pointer_ = p;
  Notify(Property::MousePointer);
}

void ForEachControl(Container& container, const std::function<void(Control&)>& f) {
  // A copy: a callback may add or remove controls.
  auto children = container.Children();
  for (Control* c : children) {
    f(*c);
    if (Container* inner = c->AsContainer()) ForEachControl(*inner, f);
  }
}

}  // namespace ui
