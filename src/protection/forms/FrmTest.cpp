// The protection console's window, its switch, counters and timers, its tray icon
// and menu.
#include "protection/forms/FrmTest.h"

#include <cmath>

#include "base/Number.h"
#include "events/engine/OutcomeEvents.h"
#include "protection/forms/MosSysTray.h"
#include "protection/forms/PesanQOR.h"
#include "protection/forms/Shield.h"
#include "ui/Runtime.h"
#include "views/Artwork.h"
#include "views/Fonts.h"
#include "views/ProductSettings.h"

namespace protection {
// Shows the protection's state and counts, and lets the user control it from a window and a tray
// icon. The form hands itself to response_ and watch_ as their host, so their checks call back
// into it for counts, alerts and event pumping. Loading it adds the tray icon, starts the watch
// and then runs l3_Click, the switch. The flag protectionOn_ ties these together: handlers that
// run while a pass yields change it, and the pass reads it through ProtectionOn to know when to
// stop.
FrmTest::FrmTest(ui::Runtime& runtime, platform::Platform& platform, ConsoleHost& host)
    : Form(runtime, "FrmTest"),
      platform_(platform),
      host_(host),
      tray_(runtime),
      response_(platform, host.SignatureStore(), *this),
      watch_(platform, *this, response_) {
  response_.UseHashes(host.HashStore());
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
  l3.onClick = [this] { l3_Click(); };
  Command4->onClick = [this] { Command4_Click(); };
  tmrProcRef.onTimer = [this] { tmrProcRef_Timer(); };
  tmTgu.onTimer = [this] { tmTgu_Timer(); };
}

// A pass still yielding when the console goes must not reach it afterwards.
FrmTest::~FrmTest() { protectionOn_ = false; }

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
  // Rows 0 to 3 fill the left column, 4 to 7 the right, so the order of rows[] decides where each
  // pair stands. Row 5 gets x 176 and y 22 + 1 * 22 = 44, with its value at x 266.
  for (int i = 0; i < 8; ++i) {
    const bool left = i < 4;
    const int x = left ? 12 : 176;
    const int y = 22 + (i % 4) * 22;
    rows[i].caption.Move(x, y, left ? 100 : 86, 14);
    rows[i].value.Move(x + (left ? 104 : 90), y, left ? 56 : 134, 14);
    rows[i].value.SetBold(true);
  }

  Label10.Move(12, 236, 100, 16);
  lblMonme.Move(112, 232, 240, 20);
  lblMonme.SetFont(views::Points(12, true));
  lblPathText.Move(12, 258, 406, 20);
  lblPathText.SetBorder(ui::BorderStyle::FixedSingle);
  lblPathText.SetWordWrap(false);
  Command4.Move(12, 290, 100, 32);
  Abutton1.Move(362, 290, 56, 32);
  Abutton1.SetToolTip("退出主动防御...");
  lstBox.Move(0, 0, 10, 10);
  lstBox.SetVisible(false);
}

void FrmTest::Form_Load() {
  AddTrayIcon(*this);
  // The captions themselves hold the counts, so each needs a number before its first increment.
  for (ui::Label* counter : {&lblFoundVir, &lblZabl, &lblCleanedVir, &lblCountVir, &lblDeleteVir})
    counter->SetCaption("0");
  Show();
  watch_.Reset();
  watch_.WatchProcesses();
  l3_Click();
  // Kept above other windows, as the console of a guard should be.
  SetTopmost(true);
}

void FrmTest::l3_Click() {
  // A switch turned again while this one's full pass yields is the one in force.
  const uint64_t mine = ++switches_;
  if (!protectionOn_) {
    Command4->SetCaption("Stop RTP");
    lblMonme.SetForeColor(gfx::colors::Blue);
    lblMonme.SetCaption("防御已激活!");
    l3.SetCaption("Stop");
    // Must be set before the pass, which asks ProtectionOn between items and would otherwise stop
    // early.
    protectionOn_ = true;
    events::WriteToLog(platform_.eventLog(), events::ProtectionEvent(true));
    Check_activitiproc();
    // Say switching on took number 1. A click while the pass yields takes 2 and switches off, and
    // another takes 3 and switches on again. Back here the flag is true once more, yet 1 differs
    // from 3, so the notice and the timer are left to the newest switch.
    if (mine != switches_ || !ProtectionOn()) return;
    ShowNotice("防御已激活！", "主动防御已激活. Kestrix 正在保护您的计算机不受病毒侵犯. ", true);
    tmrProcRef.SetEnabled(true);
  } else {
    lblMonme.SetForeColor(gfx::colors::Red);
    lblMonme.SetCaption("主动防御未激活");
    l3.SetCaption("Start");
    protectionOn_ = false;
    events::WriteToLog(platform_.eventLog(), events::ProtectionEvent(false));
    Command4->SetCaption("Start RTP");
    tmrProcRef.SetEnabled(false);
    ShowNotice("警告 !!", "主动防御未激活. 您的计算机正处于危险之中! ", false);
  }
}

void FrmTest::ShowNotice(const std::string& title, const std::string& text, bool protectionActive) {
  PesanQOR& notice = host_.NoticeWindow().Get();
  // The warning shield covers the other one while protection is off, also on a notice
  // that is still up from switching on.
  notice.Image2.SetVisible(!protectionActive);
  notice.Show();
  notice.Label1.SetCaption(title);
  if (protectionActive) notice.Picture2.SetVisible(true);
  notice.Label2.SetCaption(text);
}

// The tick is counted before the check, and the check asks for exactly 2, so a tick that arrives
// while its message is up cannot start it again. At the seventh tick the timer stops itself.
void FrmTest::tmTgu_Timer() {
  ++dateTicks_;
  if (dateTicks_ == 2) CheckDatabaseDate();
  if (dateTicks_ == 7) tmTgu.SetEnabled(false);
}

void FrmTest::CheckDatabaseDate() {
  // Whole days are compared, so the time of day does not matter: a release of 45000.75 against
  // 45000.25 today becomes 45000 against 45000 and gives no message.
  const double today = std::floor(platform::Today(platform_.system()));
  const double released = std::floor(host_.SignatureStore().Header().ReleaseDate);
  if (released <= today) return;
  // A release later than today cannot be: the clock is wrong.
  GetRuntime().MsgBox("Error to Read Date in Your System !", ui::MsgBoxButtons::Ok, ui::MsgBoxIcon::Critical);
}

// A requested program end counts as off even while the switch is still on, so passes that yield
// stop then too.
bool FrmTest::ProtectionOn() const { return protectionOn_ && !GetRuntime().EndRequested(); }

// Click and timer handlers can run inside this call, so l3_Click or MnEprogram_Click may have
// changed the state by the time it returns; callers must read ProtectionOn again.
void FrmTest::PumpEvents() { GetRuntime().DoEvents(); }

void FrmTest::ResetLookedAt() { lblCountVir.SetCaption("0"); }

void FrmTest::CountLookedAt() { lblCountVir.SetCaption(base::IncrementCaption(lblCountVir.Caption())); }

void FrmTest::ShowCheckedPath(std::string_view path) { lblPathText.SetCaption(std::string(path)); }

// Called before the process is ended and the file handled, when report.action still holds its
// default, so only the path and name are shown. ThreatHandled adds the outcome later.
void FrmTest::ThreatFound(const ThreatReport& report) {
  lblFoundVir.SetCaption(base::IncrementCaption(lblFoundVir.Caption()));
  host_.AlertWindow().Get().ShowDetection(report.path, report.threatName);
  host_.ShowAlert();
}

// The last call for a threat, with the outcome filled in. After CopiedOriginalKept lblZabl goes up
// while lblDeleteVir stays, because FileDeleted is called for Quarantined only.
void FrmTest::ThreatHandled(const ThreatReport& report) {
  events::WriteToLog(platform_.eventLog(), events::ThreatEvent(report));
  // "移动" counts the containers written, whether or not the original could go.
  if (report.action == FileAction::Quarantined || report.action == FileAction::CopiedOriginalKept)
    lblZabl.SetCaption(base::IncrementCaption(lblZabl.Caption()));
  if (Shield* alert = host_.AlertWindow().IfLoaded()) alert->ShowFileAction(report.action);
  // The alert alone would read as if the program had been ended.
  if (report.SomeProcessRuns()) ShowNotice("无法结束威胁 !", "发现威胁，但无法结束其进程: " + report.path, false);
}

void FrmTest::QuarantineFailed(const ThreatReport&) {
  GetRuntime().MsgBox("Virus seal infalid !", ui::MsgBoxButtons::Ok, ui::MsgBoxIcon::Critical, "ZEQ vuru");
}

void FrmTest::FileDeleted(const ThreatReport&) {
  lblDeleteVir.SetCaption(base::IncrementCaption(lblDeleteVir.Caption()));
}

// Shows the alert again for the same threat: ThreatFound already set its path and name, and
// ThreatHandled gives it the file's outcome just after.
void FrmTest::RaiseAlert() { host_.ShowAlert(); }

void FrmTest::ShowProcessCount(size_t count) { lblProcRun.SetCaption(std::to_string(count)); }

void FrmTest::ModuleListRebuilt(const std::vector<std::string>& lines) {
  lstBox.Clear();
  for (const std::string& line : lines) lstBox.AddItem(line);
}

void FrmTest::FullPassFailed(const base::Error& error) { GetRuntime().MsgBox(error.text); }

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
  // Passes that yield end at their next item.
  protectionOn_ = false;
  tmrProcRef.SetEnabled(false);
  // Comes last: handlers already running finish before the event loop returns, so a pass that
  // yielded to this click must find protection off, and no further timer tick should come.
  host_.EndProgram();
}

}  // namespace protection
