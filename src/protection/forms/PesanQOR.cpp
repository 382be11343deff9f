// The sliding notice of protection's state.
#include "protection/forms/PesanQOR.h"

#include "ui/Runtime.h"
#include "views/Artwork.h"
#include "views/Fonts.h"

namespace protection {

PesanQOR::PesanQOR(ui::Runtime& runtime, const std::string& website) : Form(runtime, "PesanQOR") {
  SetCaption("PesanQOR");
  SetBorder(ui::FormBorder::None);
  SetShowInTaskbar(false);
  SetStartPosition(ui::StartUpPosition::Manual);
  Label3.SetCaption("您的病毒库已经过期,请下载最新的签名病毒库" + std::string(6, ' ') + "请访问" + website);
  Layout();
  onLoad = [this] { Form_Load(); };
  Timer1.onTimer = [this] { Timer1_Timer(); };
  Timer2.onTimer = [this] { Timer2_Timer(); };
  Timer3.onTimer = [this] { Timer3_Timer(); };
  Abutton1->onClick = [this] { Abutton1_Click(); };
}

void PesanQOR::Layout() {
  const int width = kNoticeWidthTwips / kTwipsPerPixel;
  const int height = kNoticeHeightTwips / kTwipsPerPixel;
  SetClientSize({width, height});
  Pic.Move(0, 0, width, height);
  Pic.SetBorder(ui::BorderStyle::FixedSingle);
  Pic.SetBackColor(gfx::colors::White);
  Picture2.Move(10, 10, 40, 40);
  Picture2.SetBorder(ui::BorderStyle::None);
  Picture2.SetBackColor(gfx::colors::White);
  Picture2.SetPicture(views::art::EmblemIcon(32));
  // Over Picture2's shield, the warning one: shown while protection is off.
  Image2.Move(10, 10, 40, 40);
  Image2.SetBackColor(gfx::colors::White);
  Image2.SetPicture(views::art::WarningEmblemIcon(32));
  Label1.Move(58, 14, width - 70, 22);
  Label1.SetFont(views::Points(12, true));
  Label1.SetForeColor(gfx::colors::Red);
  // Centred text wraps anywhere in Chinese: a wider margin keeps it off the border.
  Label2.Move(24, 58, width - 48, 60);
  Label2.SetAlign(ui::Alignment::Center);
  Label2.SetWordWrap(true);
  Label2.SetForeColor(gfx::colors::Black);
  Label3.Move(24, 58, width - 48, 60);
  Label3.SetWordWrap(true);
  Label3.SetVisible(false);
  for (ui::Label* text : {&Label1, &Label2, &Label3}) {
    text->SetUseMnemonic(false);
    text->SetBackColor(gfx::colors::White);
  }
  Abutton1.Move(width - 86, height - 38, 72, 26);
}

int PesanQOR::ScreenHeightTwips() const { return GetRuntime().ScreenSize().height * kTwipsPerPixel; }

void PesanQOR::Place() { MoveTo(leftTwips_ / kTwipsPerPixel, topTwips_ / kTwipsPerPixel); }

void PesanQOR::Form_Load() {
  topTwips_ = ScreenHeightTwips();
  leftTwips_ = GetRuntime().ScreenSize().width * kTwipsPerPixel - kNoticeWidthTwips;
  Place();
  // A notice in the corner of the screen that the windows opened later could cover
  // would say nothing.
  SetTopmost(true);
}

void PesanQOR::Timer1_Timer() {
  if (topTwips_ <= ScreenHeightTwips() - (kNoticeHeightTwips + 250)) Timer1.SetEnabled(false);
  topTwips_ -= 100;
  Place();
}

void PesanQOR::Timer2_Timer() {
  if (topTwips_ >= kNoticeCloseTopTwips) {
    Timer2.SetEnabled(false);
    Unload();
    return;
  }
  topTwips_ += 100;
  Place();
}

void PesanQOR::Timer3_Timer() {
  Timer2.SetEnabled(true);
  Timer3.SetEnabled(false);
}

}  // namespace protection
