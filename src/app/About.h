// The "关于" window: the product's name, its maker and where to reach them.
#pragma once

#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "views/AbuttonView.h"
#include "views/ProductSettings.h"

namespace app {

class Application;

class About final : public ui::Form {
 public:
  explicit About(Application& app);

  ui::Label Label1{*this, "Label1", views::settings::kAppTitle};
  ui::Line Line1{*this, "Line1"};
  ui::Label Label2{*this, "Label2", "作者"};
  ui::Label Label3{*this, "Label3"};
  ui::Label Label4{*this, "Label4", "公司"};
  ui::Label Label5{*this, "Label5"};
  ui::Label Label6{*this, "Label6", "邮箱"};
  ui::Label Label7{*this, "Label7"};
  ui::Label Label8{*this, "Label8", "网址"};
  ui::Label Label19{*this, "Label19"};
  ui::Label Label9{*this, "Label9", "如果您发任意问题或者错误. 以及任何这个程序的需求，请邮件给我..."};
  ui::Hosted<views::AbuttonView> Abutton1{*this, "Abutton1", "隐藏"};

  /// Opens the website.
  void Label19_Click();
  void Abutton1_Click() { Hide(); }

 private:
  Application& app_;
};

}  // namespace app
