// Menu items: the tree under a form, and telling the backend when it changes.
#include "ui/Menu.h"

#include <algorithm>

#include "ui/Form.h"
#include "ui/Runtime.h"

namespace ui {

Menu::Menu(Form& form, std::string name, std::string caption)
    : form_(&form), name_(std::move(name)), caption_(std::move(caption)) {
  form.menus_.push_back(this);
  Changed();
}

Menu::Menu(Menu& parent, std::string name, std::string caption)
    : form_(parent.form_), parent_(&parent), name_(std::move(name)), caption_(std::move(caption)) {
  parent.items_.push_back(this);
  Changed();
}

Menu::~Menu() {
  auto& list = parent_ ? parent_->items_ : form_->menus_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  Changed();
}

void Menu::Changed() {
  if (form_->IsLoaded()) form_->NotifyForm(FormProperty::Menus);
}

void Menu::SetCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  Changed();
}

void Menu::SetChecked(bool on) {
  if (checked_ == on) return;
  checked_ = on;
  Changed();
}

void Menu::SetVisible(bool on) {
  if (visible_ == on) return;
  visible_ = on;
  Changed();
}

void Menu::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  Changed();
}

void Menu::Click() {
  if (!onClick) return;
  auto handler = onClick;
  form_->GetRuntime().Dispatch([&] { handler(); });
}

}  // namespace ui
