// The connection alert and its data control.
#include "firewall/forms/FireDetect.h"

#include <charconv>

#include "firewall/engine/TcpEntries.h"
#include "views/Artwork.h"
#include "views/Fonts.h"

namespace firewall {

RuleLookup RuleData::FindFirst(std::string_view key) {
  // Without a finder no file is touched, and the caller gets the same error as for a file that is
  // not a Jet database.
  if (!finder_) return RuleLookup{false, RuleStoreError{"Unrecognized database format '" + databaseName_ + "'.", 3343}};
  return finder_(files_, databaseName_, key);
}

FireDetect::FireDetect(ui::Runtime& runtime, platform::Platform& platform, PortRuleFinder finder)
    : Form(runtime, "FireDetect"), Data1(platform.files(), std::move(finder)), platform_(platform) {
  SetCaption("防火墙");
  SetBorder(ui::FormBorder::FixedSingle);
  SetMinButton(false);
  SetMaxButton(false);
  SetStartPosition(ui::StartUpPosition::CenterScreen);
  SetIcon(views::art::EmblemIcon(32));
  Layout();
  onLoad = [this] { Form_Load(); };
  Abutton1->onClick = [this] { Abutton1_Click(); };
  Abutton2->onClick = [this] { Abutton2_Click(); };
  Abutton3->onClick = [this] { Abutton3_Click(); };
}

void FireDetect::Layout() {
  SetClientSize({360, 210});
  SetBackColor(gfx::colors::White);
  for (ui::Label* label : {&Label1, &Label2, &Label6, &Label7, &Label5, &Label8, &Label3, &Label9, &Label4})
    label->SetBackColor(gfx::colors::White);
  // These labels show captured values, so an "&" in one must appear as itself and not mark an
  // access key.
  for (ui::Label* value : {&Label5, &Label3, &Label4}) value->SetUseMnemonic(false);
  Picture1.Move(16, 14, 36, 36);
  Picture1.SetBackColor(gfx::colors::White);
  Picture1.SetPicture(views::art::EmblemIcon(32));
  Label1.Move(60, 14, 120, 18);
  Label1.SetFont(views::Points(10.5, true));
  Label2.Move(60, 34, 120, 16);
  Label6.Move(16, 62, 320, 20);
  Label6.SetFont(views::Points(12, true));
  Label6.SetForeColor(gfx::colors::Red);
  Label7.Move(16, 94, 90, 16);
  Label5.Move(110, 94, 230, 16);
  Label5.SetForeColor(gfx::colors::Red);
  Label8.Move(16, 116, 90, 16);
  Label3.Move(110, 116, 230, 16);
  Label9.Move(16, 138, 90, 16);
  Label4.Move(110, 138, 230, 16);
  // Three buttons of 96 with gaps of 20 fill the 360 width: 16 + 96 + 20 = 132, then 248, ending
  // at 344 and leaving 16 on the right.
  Abutton1.Move(16, 172, 96, 26);
  Abutton2.Move(132, 172, 96, 26);
  Abutton3.Move(248, 172, 96, 26);
}

void FireDetect::Form_Load() {
  platform_.shell().Beep(800, 80);
  platform_.shell().Beep(500, 80);
  SetTopmost(true);
}

// Fills the labels before showing the window. The id is kept only as the caption of Label4, which
// Abutton2_Click parses back, so that caption must stay plain decimal digits.
void FireDetect::ShowConnection(const ConnectionRecord& record) {
  Label4.SetCaption(std::to_string(record.processId));
  Label3.SetCaption(record.state);
  Label5.SetCaption(record.localPort);
  // Kept together with the id: BlockConnectionOwner compares the running process with this path
  // before it ends anything.
  ownerPath_ = record.ownerPath;
  Show();
}

void FireDetect::Abutton2_Click() {
  const std::string& text = Label4.Caption();
  uint32_t processId = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), processId);
  // The whole caption must be one number within 32 bits. An empty caption, as before the first
  // ShowConnection, or any trailing character means nothing is blocked.
  if (error == std::errc() && end == text.data() + text.size())
    (void)BlockConnectionOwner(platform_, processId, ownerPath_);
  // The window closes whatever came of the block; its outcome is not shown.
  Unload();
}

}  // namespace firewall
