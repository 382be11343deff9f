// The firewall window: the connection list, its refresh and the scan for listed programs.
#include "firewall/forms/Firewall.h"

#include <utility>

#include "signatures/engine/Fingerprint.h"
#include "views/Artwork.h"
#include "views/Fonts.h"

namespace firewall {
namespace {

// At 96 dpi a pixel is 15 twips, so this is 681 pixels: the client width of 713 less a margin of
// 16 on each side.
constexpr int kDesignListTwips = 10215;

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // A text of blanks only has no first character to keep, and the substr below would throw for it.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string ProgramColumnText(const platform::Files& files, const std::string& path) {
  if (path.empty()) return kUnknownProgram;
  return std::string(platform::FileName(files, path));
}

std::string DirectionText(const ConnectionRecord& record) {
  // Compares the port texts, not numbers. Equal, non-empty ports count as inbound; two empty ports
  // count as outbound.
  return !record.localPort.empty() && record.localPort == record.remotePort ? kInbound : kOutbound;
}

Firewall::Firewall(ui::Runtime& runtime, platform::Platform& platform, ui::FormSlot<FireDetect>& alert,
                   std::optional<ListingCommand> listing)
    : Form(runtime, "Firewall"),
      platform_(platform),
      alert_(alert),
      listing_(std::move(listing)),
      counter_(platform.network()) {
  SetCaption("防火墙");
  SetBackColor(gfx::colors::White);
  SetMaxButton(false);
  SetStartPosition(ui::StartUpPosition::WindowsDefault);
  SetIcon(views::art::EmblemIcon(32));
  Layout();
  Wire();
}

void Firewall::Layout() {
  SetClientSize({713, 420});
  Label3.Move(16, 12, 200, 24);
  Label3.SetFont(views::Points(14, true));
  Label1.Move(16, 42, 680, 16);
  for (ui::Label* label : {&Label3, &Label1}) label->SetBackColor(gfx::colors::White);
  ListView1.Move(16, 66, ui::TwipsToPixels(kDesignListTwips), 300);
  ListView1.SetMultiSelect(false);
  InitialColumns();
  Abutton1.Move(16, 380, 96, 28);
  Abutton2.Move(124, 380, 96, 28);
  Abutton3.Move(232, 380, 96, 28);
  Abutton4.Move(601, 380, 96, 28);
  pic32.SetVisible(false);
  pic16.SetVisible(false);
  Menu.SetVisible(false);
  AutoFresh.SetChecked(true);
}

void Firewall::Wire() {
  onLoad = [this] { Form_Load(); };
  Timer1.onTimer = [this] { Timer1_Timer(); };
  Abutton1->onClick = [this] { Abutton1_Click(); };
  Abutton2->onClick = [this] { Abutton2_Click(); };
  Abutton3->onClick = [this] { Abutton3_Click(); };
  Abutton4->onClick = [this] { Abutton4_Click(); };
  // Refreshes without rebuilding the columns, and is dropped while a fill runs, unlike Abutton2,
  // whose press is kept.
  Refreshlist.onClick = [this] { RefreshConnection(); };
  ViewCon.onClick = [this] { Abutton2_Click(); };
  ShowPop.onClick = [this] { ShowPop_Click(); };
  AutoFresh.onClick = [this] { AutoFresh_Click(); };
  ExitProg.onClick = [this] { Unload(); };
}

// The order of the headers must match the item text and subItems that FillOnce writes.
// RebuildColumns repeats the same order with other widths.
void Firewall::InitialColumns() {
  ListView1.ClearColumns();
  for (const char* header : {"文件", "方向", "本地端口", "远程主机", "远程端口", "状态"})
    ListView1.AddColumn(header, ui::TwipsToPixels(2500));
  ListView1.AddColumn("文件路径", ui::TwipsToPixels(2700));
}

void Firewall::RebuildColumns() {
  // The list's width in twips, from which the two flexible columns are taken. For 10215 the remote
  // host gets 10215 / 4 - 1000 = 1553.75 and the path 10215 / 2 + 1000 = 6107.5. At 4000 or less
  // the host column would have no width left.
  const int w = ui::PixelsToTwips(ListView1.Width());
  ListView1.ClearColumns();
  ListView1.AddColumn("文件", ui::TwipsToPixels(1300));
  ListView1.AddColumn("方向", ui::TwipsToPixels(1000), ui::Alignment::Center);
  ListView1.AddColumn("本地端口", ui::TwipsToPixels(1100), ui::Alignment::Center);
  ListView1.AddColumn("远程主机", ui::TwipsToPixels(w / 4.0 - 1000));
  ListView1.AddColumn("远程端口", ui::TwipsToPixels(1100), ui::Alignment::Center);
  ListView1.AddColumn("状态", ui::TwipsToPixels(1300), ui::Alignment::Center);
  ListView1.AddColumn("文件路径", ui::TwipsToPixels(w / 2.0 + 1000));
}

void Firewall::Form_Load() {
  pic16.Move(pic16.Left(), pic16.Top(), 16, 16);
  pic32.Move(pic32.Left(), pic32.Top(), 32, 32);
  ShowPop.SetChecked(false);
  Yield();
  SetTopmost(true);
}

// Handles waiting events, so clicks, timer ticks and even the closing of this window can happen
// inside the call. Code that goes on afterwards has to allow for that.
void Firewall::Yield() { GetRuntime().DoEvents(); }

void Firewall::Timer1_Timer() {
  const uint32_t count = counter_.CountTcpEntries();
  if (count != tablenum_) RefreshConnection();
  // Stores the count read before the refresh. If it was 12 and became 14 while the list was
  // filling, the next tick finds 14 against 12 and refreshes again.
  tablenum_ = count;
}

void Firewall::RefreshConnection() { Fill(false); }

void Firewall::Scanner() { Fill(true); }

void Firewall::Fill(bool scan) {
  // The fill lets events run, so a timer tick or menu click can arrive here in the middle of one.
  // A second capture would rewrite table_ under the running loop, so the call is dropped.
  if (filling_) return;
  FillOnce(scan);
  RunKeptPresses();
}

void Firewall::RunKeptPresses() {
  // Presses made during this round wait for the next one.
  while (IsLoaded() && (scanKept_ || refreshKept_)) {
    // Each flag is cleared before the work it asks for, so a press during FillOnce sets it anew
    // and gets another round. When both were pressed, one round serves both, because a scan also
    // refills the list.
    const bool scan = std::exchange(scanKept_, false);
    if (std::exchange(refreshKept_, false)) RebuildColumns();
    FillOnce(scan);
  }
}

void Firewall::FillOnce(bool scan) {
  filling_ = true;
  // Clears filling_ on every way out, the early returns included. If it stayed set, no later fill
  // would ever start.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{filling_};

  // The listing may keep the window waiting; the pointer says so.
  SetPointer(ui::MousePointer::Hourglass);
  ListView1.BeginRefill();
  // The list lets go of the image list before it is emptied, and gets it back once the rows are in
  // place.
  ListView1.SetSmallIcons(nullptr);
  iml32.Clear();
  iml16.Clear();
  Yield();
  (void)CaptureConnections(platform_, table_, listing_, [this] { Yield(); });
  // The window may have been closed while the capture let events run.
  if (!IsLoaded()) return;
  // The yields and message boxes inside this loop cannot change table_, because filling_ keeps out
  // another capture.
  for (size_t i = 0; i < table_.Count(); ++i) {
    const ConnectionRecord record = table_[i];
    ui::ListItem item;
    item.text = ProgramColumnText(platform_.files(), record.path);
    // Listening records have an empty path, so their program column shows kUnknownProgram and
    // their path column stays blank.
    item.subItems = {DirectionText(record), record.localPort, record.remoteHost,
                     record.remotePort,     record.state,     record.path};
    // A connection is its owner and its two ends: a chosen row is chosen again only
    // when that same connection is listed again.
    item.key = std::to_string(record.processId) + "|" + record.ownerPath + "|" + record.localAddress + ":" +
               record.localPort + "|" + record.remoteHost + ":" + record.remotePort;
    ListView1.AddItem(std::move(item));
    if (!scan) continue;
    // A connection with no path (listening) or an unreadable owner has no program to
    // look up: the empty file's fingerprint would match a rule for any short file.
    const std::optional<std::string> key = signatures::ReadFileFingerprint(platform_.files(), record.path);
    if (!key) continue;
    // An empty key raises no alert even if the table holds an empty value that matches it. Several
    // matches in one scan share the one alert window, which ends up showing the last.
    if (trustApl(*key) && !key->empty()) alert_->ShowConnection(record);
    // The message box or the alert may have let the user close this window, and the list must not
    // be touched after that.
    if (!IsLoaded()) return;
  }
  ListView1.EndRefill();
  Yield();
  ListView1.SetSmallIcons(&iml16);
  // Each row shows its program's small icon, one image per program.
  for (int row = 0; row < ListView1.Count() && static_cast<size_t>(row) < table_.Count(); ++row) {
    const std::string& path = table_[static_cast<size_t>(row)].path;
    if (path.empty()) continue;
    // The path is the key of the image, so ten connections of one program load its icon once and
    // share the index.
    int index = iml16.IndexOf(path);
    if (index < 0) {
      ui::Icon icon = GetRuntime().GetBackend().FileSmallIcon(path);
      // The row stays without an icon. Nothing is stored for the path, so the next row with it
      // asks again.
      if (icon.IsEmpty()) continue;
      index = iml16.Add(std::move(icon), path);
    }
    ListView1.SetIcon(row, index);
  }
  Yield();
  SetPointer(ui::MousePointer::Default);
}

// Despite the name, true means the rule table lists the key, which leads to an alert and not to
// approval.
bool Firewall::trustApl(const std::string& key) {
  FireDetect& detect = alert_.Get();
  detect.Data1.SetDatabaseName(
      platform::JoinPath(platform_.files(), platform_.system().ApplicationFolder(), "Datnet.mdb"));
  detect.Data1.SetRecordSource("PortTable3");
  const RuleLookup lookup = detect.Data1.FindFirst(Trimmed(key));
  // A failed lookup is shown to the user and then counts as not listed, so the scan carries on
  // with the next row.
  if (lookup.error) {
    GetRuntime().MsgBox(lookup.error->BoxText());
    return false;
  }
  return lookup.found;
}

void Firewall::Abutton1_Click() {
  if (filling_) {
    // Remembered for RunKeptPresses, which starts the scan once the running fill is done. Repeated
    // presses add up to one scan.
    scanKept_ = true;
    return;
  }
  Scanner();
}

void Firewall::Abutton2_Click() {
  if (filling_) {
    refreshKept_ = true;
    return;
  }
  RebuildColumns();
  RefreshConnection();
}

void Firewall::Abutton3_Click() {
  const int row = ListView1.FirstSelected();
  // Covers both no selection, a negative row, and a row beyond the records the table now holds.
  if (row < 0 || static_cast<size_t>(row) >= table_.Count()) return;
  const ConnectionRecord& record = table_[static_cast<size_t>(row)];
  (void)BlockConnectionOwner(platform_, record.processId, record.ownerPath);
}

void Firewall::AutoFresh_Click() {
  // The check mark is flipped first, and the timer then follows it, so the menu shows whether
  // automatic refresh is running.
  AutoFresh.SetChecked(!AutoFresh.Checked());
  Timer1.SetEnabled(AutoFresh.Checked());
}

}  // namespace firewall
