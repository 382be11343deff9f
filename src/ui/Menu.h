// Menus: a form's menu bar and its popup menus, with captions, check marks,
// visibility, enabled state and sub-items.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui {

class Form;

/// One menu or menu item. A top-level menu (made on a form) is a menu-bar entry
/// when visible; an invisible one serves as a popup (Form::PopupMenu). The caption
/// "-" makes a separator.
class Menu {
 public:
  Menu(Form& form, std::string name, std::string caption);
  Menu(Menu& parent, std::string name, std::string caption);
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  const std::string& Name() const { return name_; }
  Form& OwnerForm() const { return *form_; }
  /// The menu this item sits in; none for a top-level menu.
  Menu* Parent() const { return parent_; }
  const std::vector<Menu*>& Items() const { return items_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool on);
  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool IsSeparator() const { return caption_ == "-"; }

  /// Raised when the user chooses the item (or code calls Click).
  std::function<void()> onClick;
  /// Chooses the item: raises onClick as an event of the program.
  void Click();

 private:
  void Changed();
  Form* form_;
  Menu* parent_ = nullptr;
  std::string name_;
  std::string caption_;
  bool checked_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  std::vector<Menu*> items_;
};

}  // namespace ui
