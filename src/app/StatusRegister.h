// The user-status window: who is logged on and on which computer.
#pragma once

#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "views/AbuttonView.h"

namespace app {

class Application;

class StatusRegister final : public ui::Form {
 public:
  explicit StatusRegister(Application& app);

  ui::PictureBox Picture1{*this, "Picture1"};
  ui::Label Label1{Picture1, "Label1", "用户状态"};
  ui::Image Image1{Picture1, "Image1"};
  ui::Frame Frame1{Picture1, "Frame1", "状态"};
  ui::Label Label3{Frame1, "Label3"};
  ui::Label Label4{Frame1, "Label4"};
  ui::Hosted<views::AbuttonView> Abutton1{Picture1, "Abutton1", "隐藏"};

  /// Writes the two lines (FillUserStatus); later showings keep them.
  void Form_Load();
  void Abutton1_Click() { Hide(); }

 private:
  Application& app_;
};

}  // namespace app
