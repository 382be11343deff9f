// The start-up splash.
#include "app/Splash.h"

#include <string>

#include "app/Application.h"
#include "protection/forms/FrmTest.h"
#include "protection/forms/MosSysTray.h"
#include "views/Artwork.h"
#include "views/Fonts.h"
#include "views/ProductSettings.h"

namespace app {

// Shows a timed start-up window and puts the tray icon in place. The constructor lays out the
// controls and then attaches the load and timer handlers. Loading adds the tray icon, and after
// that each timer tick moves the bar by 5 and updates the texts. The bar's value is the only
// progress state; it counts ticks and does not measure any work being done. At 100 the form
// unloads and asks for the tray icon once more.
Splash::Splash(Application& app) : Form(app.Runtime(), "Splash"), app_(app) {
  SetCaption(views::settings::kAppTitle);
  SetBorder(ui::FormBorder::None);
  SetShowInTaskbar(false);
  SetStartPosition(ui::StartUpPosition::CenterScreen);
  Layout();
  onLoad = [this] { Form_Load(); };
  TmrLoad.onTimer = [this] { TmrLoad_Timer(); };
}

void Splash::Layout() {
  constexpr int kWidth = 420, kHeight = 172, kBand = 64;
  SetClientSize({kWidth, kHeight});
  SetBackColor(gfx::colors::White);
  Picture1.Move(0, 0, kWidth, kHeight);
  Picture1.SetBorder(ui::BorderStyle::None);
  Picture1.SetBackColor(gfx::colors::White);
  // The band height must cover the controls that use the band's blue as their background: Image1
  // ends at 8 + 48 = 56 and Label3 at 38 + 14 = 52, both within 64.
  Picture1.SetPicture(ui::Icon::FromPixels(views::art::SplashBackground(kWidth, kHeight, kBand)));

  Image1.Move(12, 8, 48, 48);
  Image1.SetBackColor(views::art::kBandBlue);
  Image1.SetPicture(views::art::EmblemIcon(48));
  Label1.Move(72, 14, 256, 18);
  Label1.SetFont(views::Points(10.5, true));
  Label3.Move(72, 38, 256, 14);
  for (ui::Label* onBand : {&Label1, &Label3}) {
    onBand->SetBackColor(views::art::kBandBlue);
    onBand->SetForeColor(gfx::colors::White);
  }
  lblProcess.Move(14, 80, 392, 14);
  lblProcess.SetAlign(ui::Alignment::Center);
  P2.Move(14, 102, 392, 18);
  lblLoad.Move(14, 128, 392, 14);
  for (ui::Label* onWhite : {&lblProcess, &lblLoad}) onWhite->SetBackColor(gfx::colors::White);
  Line1.SetEnds({14, 152}, {405, 152});
  Line1.SetForeColor(gfx::Rgb(160, 176, 200));
}

void Splash::Form_Load() { protection::AddTrayIcon(app_.Console()); }

void Splash::TmrLoad_Timer() {
  // The next value is read back from the bar, so there is no separate counter to keep in step.
  // From 0, the first tick gives 5 and the twentieth gives 100.
  const int value = P2->Value() + 5;
  P2->SetValue(value);
  lblLoad.SetCaption("正在加载 Kestrix : " + std::to_string(value) + "% of 100%");
  // These equality tests rely on the step of 5, which lands exactly on 10, 50, 85 and 100. A step
  // of 3 would go from 99 to 102, and the splash would not unload at 100.
  if (value == 10) lblProcess.SetCaption("正在初始化 Kestrix 系统....");
  if (value == 50) lblProcess.SetCaption(" 正在访问系统注册表....");
  if (value == 85) lblProcess.SetCaption("Kestrix 系统注册完毕...");
  if (value == 100) {
    Unload();
    protection::AddTrayIcon(app_.Console());
  }
}

}  // namespace app
