// The main window's commands, menus, load and activate steps.
#include "app/ZEQ.h"

#include <vector>

#include "app/About.h"
#include "app/Application.h"
#include "app/ModExecute.h"
#include "app/ModHandleMain.h"
#include "app/ModPublic.h"
#include "app/QuarantinePanel.h"
#include "app/ScanPanel.h"
#include "app/Settings.h"
#include "app/StatusRegister.h"
#include "base/Text.h"
#include "protection/FrmTest.h"
#include "protection/views/Artwork.h"

namespace app {
namespace {

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

ZEQ::ZEQ(Application& app) : Form(app.Runtime(), "ZEQ"), app_(app), Qrtna(Picture4, "Qrtna", app.Platform().files()) {
  SetCaption("Kestrix - 1.0.3  BETA");
  SetBorder(ui::FormBorder::FixedSingle);
  SetMaxButton(false);
  SetStartPosition(ui::StartUpPosition::CenterScreen);
  SetIcon(views::art::EmblemIcon(32));
  Layout();
  Label51.SetCaption(settings::kWebsite);
  Wire();
}

ZEQ::~ZEQ() = default;

void ZEQ::Wire() {
  onLoad = [this] { Form_Load(); };
  onActivate = [this] { Form_Activate(); };

  a1->onClick = [this] { ShowPanel(Panel::Scan); };
  a3->onClick = [this] { ShowPanel(Panel::Home); };
  a2->onClick = [this] { ShowPanel(Panel::Registry); };
  Label14.onClick = [this] { ShowPanel(Panel::Scan); };
  Label23.onClick = [this] { ShowPanel(Panel::Quarantine); };
  Label17.onClick = [this] { ShowPanel(Panel::Registry); };
  Abutton8->onClick = [this] { ShowPanel(Panel::Home); };
  MnRX.onClick = [this] { ShowPanel(Panel::Registry); };

  Label10.onClick = [this] { app_.Console()->Show(); };
  MnGuard.onClick = [this] { app_.Console()->Show(); };
  Label22.onClick = [this] { Label22_Click(); };
  Label21.onClick = [this] { app_.StatusForm()->Show(); };
  Label19.onClick = [this] { app_.AboutForm()->Show(); };
  MnAbout.onClick = [this] { app_.AboutForm()->Show(); };
  Label51.onClick = [this] { OpenWebsite(app_); };
  MnWP.onClick = [this] { OpenWebsite(app_); };

  MnExit.onClick = [this] { MnExit_Click(); };
  MnPM.onClick = [this] { MnPM_Click(); };
  MnRGD.onClick = [this] { MnRGD_Click(); };
  MnSRE.onClick = [this] { MnSRE_Click(); };
  MnCMD.onClick = [this] { MnCMD_Click(); };
  MnTutorial.onClick = [this] { MnTutorial_Click(); };

  lstVirus.onItemClick = [this](int row) { lstVirus_ItemClick(row); };

  scanPanel_ = std::make_unique<ScanPanel>(*this, app_);
  Command2->onClick = [this] { scanPanel_->Command2_Click(); };
  Command5->onClick = [this] { scanPanel_->Command5_Click(); };
  C->onClick = [this] { scanPanel_->C_Click(); };
  Abutton4->onClick = [this] { scanPanel_->Abutton4_Click(); };
  Check1.onClick = [this] { scanPanel_->Check1_Click(); };

  quarantinePanel_ = std::make_unique<QuarantinePanel>(*this, app_);
  Abutton9->onClick = [this] { quarantinePanel_->Abutton9_Click(); };
  Abutton6->onClick = [this] { quarantinePanel_->Abutton6_Click(); };
  Abutton7->onClick = [this] { quarantinePanel_->Abutton7_Click(); };
  // The firewall (Label16, MnFirewall) and the process manager (MnPW) windows, the
  // registry panel's buttons and the policy boxes come with their own features;
  // until then their clicks do nothing.
}

void ZEQ::ShowPanel(Panel panel) {
  Scanner.SetVisible(panel == Panel::Scan);
  ControlPanel.SetVisible(panel == Panel::Home);
  Signature.SetVisible(false);
  Picture3.SetVisible(false);
  RegistryFixer.SetVisible(panel == Panel::Registry);
  Picture4.SetVisible(panel == Panel::Quarantine);
}

Panel ZEQ::CurrentPanel() const {
  // The topmost visible panel is the one in view, as the stacking order decides.
  if (ControlPanel.Visible()) return Panel::Home;
  if (RegistryFixer.Visible()) return Panel::Registry;
  if (Picture4.Visible()) return Panel::Quarantine;
  return Panel::Scan;
}

void ZEQ::Message() {
  if (onMessage) onMessage();
}

std::string ZEQ::ahpath(const std::string& mypath) const { return AddBackslash(mypath); }

void ZEQ::Form_Load() {
  if (app_.AnotherInstanceWasFirst()) {
    GetRuntime().MsgBox("Kestrix已经在您的计算机上运行！", ui::MsgBoxButtons::Ok, ui::MsgBoxIcon::Critical);
    // Ends at once: the loop stops once this handler returns, and whoever asked
    // for the window sees the end and does not show it.
    app_.EndProgram();
    return;
  }
  ShowSignatureStatus(*this, app_.Signatures(), app_.SignaturesLoaded(), app_.Platform().machine());
  cmdTweak[0].SetEnabled(false);
  cekLoad = false;
  CekSetting = false;
  // The policy boxes are read from the registry here once the policy tweaks exist.
  cekLoad = true;
}

void ZEQ::Form_Activate() { quarantinePanel_->Reread(); }

void ZEQ::Label22_Click() {
  GetRuntime().MsgBox(std::string("请访问 ") + settings::kWebsite, ui::MsgBoxButtons::Ok,
                      ui::MsgBoxIcon::Information, std::string("Kestrix"));
}

void ZEQ::MnPM_Click() { RunProgram(app_, GetSystemFolder(app_.Platform()) + "taskmgr.exe"); }

void ZEQ::MnRGD_Click() {
  platform::Platform& platform = app_.Platform();
  const std::string windows = AddTrailingSeparator(platform.shell().WindowsFolder(), platform.files().Separator());
  RunProgram(app_, windows + "regedit.exe");
}

void ZEQ::MnSRE_Click() {
  platform::Platform& platform = app_.Platform();
  const std::string system = GetSystemFolder(platform);
  const std::string cached = system + "dllcache" + platform.files().Separator() + "msconfig.exe";
  // Systems since XP keep the tool in the system folder itself.
  RunProgram(app_, platform.files().Exists(cached) ? cached : system + "msconfig.exe");
}

void ZEQ::MnCMD_Click() { RunProgram(app_, GetSystemFolder(app_.Platform()) + "cmd.exe"); }

void ZEQ::MnTutorial_Click() {
  platform::Platform& platform = app_.Platform();
  const std::string readme =
      AddTrailingSeparator(platform.system().ApplicationFolder(), platform.files().Separator()) + "readme.txt";
  // Quoted: an ApplicationFolder with blanks is still one argument.
  RunProgram(app_, GetSystemFolder(platform) + "notepad.exe", "\"" + readme + "\"");
}

void ZEQ::lstVirus_ItemClick(int row) {
  if (row < 0 || row >= lstVirus.Count()) return;
  const std::string& text = lstVirus.Item(row).text;
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    pieces.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  lbltype2.SetCaption(base::text::AsciiLower(Trim(pieces[0])));
  if (pieces.size() >= 2) lblname1.SetCaption(base::text::AsciiLower(Trim(pieces[1])));
}

}  // namespace app
