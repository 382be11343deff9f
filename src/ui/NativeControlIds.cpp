// The native control numbering rule.
#include "ui/NativeControlIds.h"

#include "ui/Form.h"

namespace ui {

bool HasNativeWindow(ControlKind kind) { return kind != ControlKind::Timer && kind != ControlKind::Line; }

NativeControlIds::NativeControlIds(Form& form) {
  ForEachControl(form, [this](Control& c) {
    if (!HasNativeWindow(c.Kind())) return;
    ids_[&c] = NextFree();
    controls_.push_back(&c);
  });
}

int NativeControlIds::IdOf(const Control& control) const {
  auto it = ids_.find(&control);
  return it == ids_.end() ? 0 : it->second;
}

Control* NativeControlIds::WithId(int id) const {
  const int at = id - kFirstNativeControlId;
  return at >= 0 && at < static_cast<int>(controls_.size()) ? controls_[static_cast<std::size_t>(at)] : nullptr;
}

Control* NativeControlIds::Find(std::string_view name, int index) const {
  for (Control* c : controls_)
    if (c->Name() == name && c->Index() == index) return c;
  return nullptr;
}

}  // namespace ui
