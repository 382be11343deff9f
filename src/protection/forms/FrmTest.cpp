// The protection console's window, its tray icon and menu.
#include "protection/forms/FrmTest.h"

#include "protection/forms/MosSysTray.h"
#include "ui/Runtime.h"
#include "views/Artwork.h"
#include "views/Fonts.h"
#include "views/ProductSettings.h"

namespace protection {
FrmTest::FrmTest(ui::Runtime& runtime, platform::Platform& platform, ConsoleHost& host)
    : Form(runtime, "FrmTest"), platform_(platform), host_(host), tray_(runtime) {
  SetCaption("主动防御");
  SetBorder(ui::FormBorder::FixedSingle);
  SetControlBox(false);
  SetMinButton(false);
  SetMaxButton(false);
  SetStartPosition(ui::StartUpPosition::CenterScreen);
  SetIcon(views::art::EmblemIcon(32));
  Layout();

  bbb.SetVisible(false);
  Menu.SetVisible(false);
  onLoad = [this] { Form_Load(); };
  tray_.onMouse = [this](ui::TrayMouse m) { Form_MouseMove(m); };
  Abutton1->onClick = [this] { Abutton1_Click(); };
  MnStart.onClick = [this] { MnStart_Click(); };
  MnUpdate.onClick = [this] { MnUpdate_Click(); };
  MnAbout.onClick = [this] { MnAbout_Click(); };
  MnEprogram.onClick = [this] { MnEprogram_Click(); };
  // The switch (l3, Command4), the watch timer and the date check (tmTgu) belong to
  // real-time protection, which fills them in; until then they do nothing.
}

void FrmTest::Layout() {
  // Labels that show data (paths, names, counts) show '&' as it is.
  for (ui::Label* data : {&lblCountVir, &lblProcRun, &lblFoundVir, &lblZabl, &lblCleanedVir, &lblDeleteVir, &Label34,
                          &Label32, &lblMonme, &lblPathText}) {
    data->SetUseMnemonic(false);
  }
  SetClientSize({430, 334});
  Image11.Move(12, 10, 48, 48);
  Image11.SetPicture(views::art::EmblemIcon(48));
  Label40.Move(70, 10, 348, 36);
  Label41.Move(70, 50, 200, 14);
  Label42.Move(70, 68, 120, 14);
  Label43.Move(190, 68, 100, 14);
  Label39.Move(12, 92, 120, 14);
  Label39.SetFont(views::Points(9, true));

  Frame1.Move(12, 110, 406, 112);
  struct Row {
    ui::Label& caption;
    ui::Label& value;
  };
  const Row rows[] = {{Label12, lblCountVir},   {Label38, lblProcRun},   {Label37, lblFoundVir}, {Label36, lblZabl},
                      {Label35, lblCleanedVir}, {Label11, lblDeleteVir}, {Label33, Label34},     {Label15, Label32}};
  for (int i = 0; i < 8; ++i) {
    const int x = i < 4 ? 12 : 210;
    const int y = 22 + (i % 4) * 22;
    rows[i].caption.Move(x, y, 100, 14);
    rows[i].value.Move(x + 104, y, 80, 14);
    rows[i].value.SetBold(true);
  }

  Label10.Move(12, 236, 100, 16);
  lblMonme.Move(112, 232, 240, 20);
  lblMonme.SetFont(views::Points(12, true));
  lblPathText.Move(12, 258, 406, 20);
  lblPathText.SetBorder(ui::BorderStyle::FixedSingle);
  lblPathText.SetWordWrap(false);
  Command4.Move(12, 290, 100, 32);
  Abutton1.Move(378, 290, 40, 32);
  Abutton1.SetToolTip("退出主动防御...");
  lstBox.Move(0, 0, 10, 10);
  lstBox.SetVisible(false);
}

void FrmTest::Form_Load() {
  AddTrayIcon(*this);
  for (ui::Label* counter : {&lblFoundVir, &lblZabl, &lblCleanedVir, &lblCountVir, &lblDeleteVir})
    counter->SetCaption("0");
  Show();
  // Kept above other windows, as the console of a guard should be.
  SetTopmost(true);
}

void FrmTest::Form_MouseMove(ui::TrayMouse message) {
  switch (message) {
    case ui::TrayMouse::RightUp: PopupMenu(Menu); break;
    case ui::TrayMouse::LeftDoubleClick: host_.ShowMainWindow(); break;
    default: break;
  }
}

void FrmTest::Abutton1_Click() {
  for (uint32_t hz = 1500; hz <= 2000; hz += 100) platform_.shell().Beep(hz, 20);
  AddTrayIcon(*this);
}

void FrmTest::MnUpdate_Click() {
  GetRuntime().MsgBox("请访问 " + host_.WebsiteAddress(), ui::MsgBoxButtons::Ok, ui::MsgBoxIcon::Information,
                      std::string(views::settings::kAppTitle));
}

void FrmTest::MnEprogram_Click() {
  tray_.Remove();
  host_.EndProgram();
}

}  // namespace protection
