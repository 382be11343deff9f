// The "关于" window.
#include "app/About.h"

#include "app/Application.h"
#include "app/SystemTools.h"
#include "views/Artwork.h"
#include "views/Fonts.h"
#include "views/ProductSettings.h"

namespace app {

About::About(Application& app) : Form(app.Runtime(), "About"), app_(app) {
  SetCaption("关于");
  SetBorder(ui::FormBorder::FixedSingle);
  SetMinButton(false);
  SetMaxButton(false);
  SetStartPosition(ui::StartUpPosition::CenterScreen);
  SetIcon(views::art::EmblemIcon(32));
  SetClientSize({360, 250});
  SetBackColor(gfx::colors::White);

  Label1.Move(0, 14, 360, 32);
  Label1.SetFont(views::Points(18, true));
  Label1.SetAlign(ui::Alignment::Center);
  Label1.SetForeColor(views::art::kBandBlue);
  Line1.SetEnds({20, 54}, {339, 54});
  Line1.SetForeColor(gfx::Rgb(160, 176, 200));

  Label3.SetCaption(views::settings::kAuthor);
  Label5.SetCaption(views::settings::kCompany);
  Label7.SetCaption(views::settings::kEmail);
  Label19.SetCaption(views::settings::kWebsite);
  // The settings are shown as written, '&' included.
  for (ui::Label* data : {&Label3, &Label5, &Label7, &Label19}) data->SetUseMnemonic(false);
  ui::Label* rows[][2] = {{&Label2, &Label3}, {&Label4, &Label5}, {&Label6, &Label7}, {&Label8, &Label19}};
  for (int i = 0; i < 4; ++i) {
    rows[i][0]->Move(40, 68 + i * 22, 60, 14);
    rows[i][0]->SetBold(true);
    rows[i][1]->Move(104, 68 + i * 22, 230, 14);
  }
  ui::Font link = ui::DefaultFont();
  link.underline = true;
  Label19.SetFont(link);
  Label19.SetForeColor(gfx::Rgb(0, 0, 255));
  Label19.SetPointer(ui::MousePointer::Hand);
  Label9.Move(40, 160, 290, 30);
  Abutton1.Move(140, 206, 80, 30);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&Label1, &Label2, &Label3, &Label4, &Label5, &Label6,
                                                            &Label7, &Label8, &Label19, &Label9})
    c->SetBackColor(gfx::colors::White);

  Label19.onClick = [this] { Label19_Click(); };
  Abutton1->onClick = [this] { Abutton1_Click(); };
}

void About::Label19_Click() { OpenWebsite(app_); }

}  // namespace app
