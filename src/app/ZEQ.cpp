// The main window's commands, menus, load and activate steps.
#include "app/ZEQ.h"

#include <vector>

#include "app/About.h"
#include "app/Application.h"
#include "app/PathHelpers.h"
#include "app/StatusRegister.h"
#include "app/SystemTools.h"
#include "app/WindowHelpers.h"
#include "app/panels/QuarantinePanel.h"
#include "app/panels/ScanPanel.h"
#include "base/Text.h"
#include "firewall/forms/Firewall.h"
#include "processes/forms/PowerRemoval.h"
#include "protection/forms/FrmTest.h"
#include "views/Artwork.h"
#include "views/ProductSettings.h"

namespace app {

// Connects the main window's buttons, labels and menus to their commands and runs its load and
// activate steps. Some commands switch panels inside this window through ShowPanel, some show
// other windows held by the application object, and others start programs or the website through
// the shell helpers. Loading first checks for an earlier instance and fills the signature and
// registry panels only when there was none. Each activation reads the quarantine list again.
ZEQ::ZEQ(Application& app) : Form(app.Runtime(), "ZEQ"), app_(app) {
  SetCaption("Kestrix - " KESTRIX_VERSION "  BETA");
  SetBorder(ui::FormBorder::FixedSingle);
  SetMaxButton(false);
  SetStartPosition(ui::StartUpPosition::CenterScreen);
  SetIcon(views::art::EmblemIcon(32));
  Layout();
  Label51.SetCaption(views::settings::kWebsite);
  Wire();
}

ZEQ::~ZEQ() = default;

// Several controls share one command: the registry panel, for example, opens from a2, Label17 and
// MnRX. A change to such a command has to be made on each of its routes.
void ZEQ::Wire() {
  onLoad = [this] { Form_Load(); };
  onActivate = [this] { Form_Activate(); };

  a1->onClick = [this] { ShowPanel(Panel::Scan); };
  a3->onClick = [this] { ShowPanel(Panel::Home); };
  a2->onClick = [this] { ShowPanel(Panel::Registry); };
  Label14.onClick = [this] { ShowPanel(Panel::Scan); };
  Label23.onClick = [this] { ShowPanel(Panel::Quarantine); };
  Label17.onClick = [this] { ShowPanel(Panel::Registry); };
  // The quarantine panel wires its other buttons itself. This one is wired here because going back
  // to the home panel needs ShowPanel, which belongs to the window.
  quarantinePanel.Abutton8->onClick = [this] { ShowPanel(Panel::Home); };
  MnRX.onClick = [this] { ShowPanel(Panel::Registry); };

  // The other windows are looked up inside the handlers, at the click, so wiring does not ask the
  // application for them while this window is still being constructed.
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

  // Brings a newly quarantined file into the list at once; otherwise it would appear only at the
  // next Reread, such as when the window is activated again.
  scanPanel.onQuarantined = [this] { quarantinePanel.Qrtna.Refresh(); };
  MnPW.onClick = [this] { app_.ProcessManager()->Show(); };
  Label16.onClick = [this] { app_.FirewallWindow()->Show(); };
  MnFirewall.onClick = [this] { app_.FirewallWindow()->Show(); };
}

void ZEQ::ShowPanel(Panel panel) {
  scanPanel.Scanner.SetVisible(panel == Panel::Scan);
  ControlPanel.SetVisible(panel == Panel::Home);
  // Both signature boxes are hidden whichever panel is asked for, since they are declared above
  // the scan, quarantine and registry panels and would cover them. Panel has no value for them.
  signaturePanel.Signature.SetVisible(false);
  signaturePanel.Picture3.SetVisible(false);
  registryPanel.RegistryFixer.SetVisible(panel == Panel::Registry);
  quarantinePanel.Picture4.SetVisible(panel == Panel::Quarantine);
}

// Works from the visible flags instead of a stored value, so there is no second state to keep in
// step with ShowPanel. Scan is the fallback and is also the answer when none of the tested panels
// is visible.
Panel ZEQ::CurrentPanel() const {
  // The topmost visible panel is the one in view, as the stacking order decides.
  if (ControlPanel.Visible()) return Panel::Home;
  if (registryPanel.RegistryFixer.Visible()) return Panel::Registry;
  if (quarantinePanel.Picture4.Visible()) return Panel::Quarantine;
  return Panel::Scan;
}

void ZEQ::Message() {
  // With no handler set the call does nothing; invoking an empty std::function would throw.
  if (onMessage) onMessage();
}

std::string ZEQ::ahpath(const std::string& mypath) const { return AddBackslash(mypath); }

void ZEQ::Form_Load() {
  if (app_.AnotherInstanceWasFirst()) {
    GetRuntime().MsgBox("Kestrix已经在您的计算机上运行！", ui::MsgBoxButtons::Ok, ui::MsgBoxIcon::Critical);
    // Ends at once: the loop stops once this handler returns, and whoever asked
    // for the window sees the end and does not show it.
    app_.EndProgram();
    // Leaves before the panels are filled, as the program is already ending.
    return;
  }
  signaturePanel.ShowSignatureStatus(app_.Signatures(), app_.SignaturesLoaded(), app_.Platform().machine());
  registryPanel.LoadTweakStates();
}

// Picks up items that entered or left the folder while another window was in front.
void ZEQ::Form_Activate() { quarantinePanel.Reread(); }

void ZEQ::Label22_Click() {
  GetRuntime().MsgBox(std::string("请访问 ") + views::settings::kWebsite, ui::MsgBoxButtons::Ok,
                      ui::MsgBoxIcon::Information, std::string(views::settings::kAppTitle));
}

// The file name is appended directly, which relies on GetSystemFolder ending its result with a
// separator. The other commands built on it do the same.
void ZEQ::MnPM_Click() { RunProgram(app_, GetSystemFolder(app_.Platform()) + "taskmgr.exe"); }

void ZEQ::MnRGD_Click() {
  platform::Platform& platform = app_.Platform();
  // regedit.exe sits in the Windows folder itself, not in the system folder, hence the different
  // lookup and the separator added here.
  RunProgram(app_, platform::WithTrailingSeparator(platform.shell().WindowsFolder(), platform.files().Separator()) +
                       "regedit.exe");
}

void ZEQ::MnSRE_Click() {
  platform::Platform& platform = app_.Platform();
  const std::string system = GetSystemFolder(platform);
  // With a system folder of "C:\Windows\System32\" this gives
  // "C:\Windows\System32\dllcache\msconfig.exe". Only this path is checked for existence; if the
  // fallback is absent too, RunProgram reports it with its box.
  const std::string cached = system + "dllcache" + platform.files().Separator() + "msconfig.exe";
  // Systems since XP keep the tool in the system folder itself.
  RunProgram(app_, platform.files().Exists(cached) ? cached : system + "msconfig.exe");
}

void ZEQ::MnCMD_Click() { RunProgram(app_, GetSystemFolder(app_.Platform()) + "cmd.exe"); }

void ZEQ::MnTutorial_Click() {
  platform::Platform& platform = app_.Platform();
  const std::string readme =
      platform::WithTrailingSeparator(platform.system().ApplicationFolder(), platform.files().Separator()) +
      "readme.txt";
  // Quoted: an ApplicationFolder with blanks is still one argument.
  RunProgram(app_, GetSystemFolder(platform) + "notepad.exe", "\"" + readme + "\"");
}

}  // namespace app
