// The start-up splash: a segmented bar that fills in 20 ticks of 100 ms while the
// stage texts change, then the program goes on in the tray.
#pragma once

#include "ui/BasicControls.h"
#include "ui/CustomHost.h"
#include "ui/Form.h"
#include "ui/Timer.h"
#include "views/ProgressBarView.h"

namespace app {

class Application;

class Splash final : public ui::Form {
 public:
  explicit Splash(Application& app);

  ui::PictureBox Picture1{*this, "Picture1"};
  ui::Image Image1{Picture1, "Image1"};
  ui::Label Label1{Picture1, "Label1", "您的计算机正在由 Kestrix 执行保护!"};
  ui::Label Label3{Picture1, "Label3", "正在进行智能检测", 4};
  ui::Label lblProcess{Picture1, "lblProcess"};
  ui::Hosted<views::ProgressBarView> P2{Picture1, "P2"};
  ui::Label lblLoad{Picture1, "lblLoad", "请稍后 Quillon Guard 正在配置环境."};
  ui::Line Line1{Picture1, "Line1"};
  ui::Timer TmrLoad{*this, "TmrLoad", 100, true};

  /// Puts the console's icon into the tray (loading the console).
  void Form_Load();
  /// One step of 5: the bar, its text, the stage text at 10, 50 and 85; at 100 the
  /// splash unloads and the tray icon is added again.
  void TmrLoad_Timer();

 private:
  void Layout();
  Application& app_;
};

}  // namespace app
