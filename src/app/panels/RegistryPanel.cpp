// The registry panel: its layout, the repair's animation, the policy boxes and
// autorun removal, through the repair engine.
#include "app/panels/RegistryPanel.h"

#include <string>
#include <vector>

#include "app/Application.h"
#include "app/WindowHelpers.h"
#include "app/panels/PanelLayout.h"
#include "app/panels/RegistryTexts.h"
#include "repair/engine/AutorunRemoval.h"
#include "repair/engine/ModRegistry.h"
#include "repair/engine/RegistryRepair.h"
#include "views/NoticeBox.h"

namespace app {
namespace {

// Builds the registry panel and turns its clicks and timer ticks into calls on the repair engine.
// Layout fills the control arrays, then Wire hooks their handlers. A confirmed repair first runs a
// timer that fills the bar; the repair itself starts once the bar is full. Policy boxes are set
// from the registry by LoadTweakStates and read back through BoxStates in Apply, matched by their
// index in repair::kTweaks. The long engine calls run window events through callbacks, so handlers
// can be entered meanwhile.
struct FrameOfBoxes {
  int left, top, width;
  std::vector<int> boxes;
};

// Cleared leaves the switch and shares the final return, so a value outside the three also shows
// as unticked. BoxStates converts the other way.
ui::CheckState CheckStateOf(repair::BoxState state) {
  switch (state) {
    case repair::BoxState::Ticked: return ui::CheckState::Checked;
    case repair::BoxState::Grayed: return ui::CheckState::Grayed;
    case repair::BoxState::Cleared: break;
  }
  return ui::CheckState::Unchecked;
}

}  // namespace

// Layout must come first: Wire loops up to End() of arrays that are empty until Layout fills them,
// and would otherwise hook no box or button.
RegistryPanel::RegistryPanel(ui::Form& form, Application& app) : form_(form), app_(app) {
  Layout();
  Wire();
}

void RegistryPanel::Wire() {
  Abutton3->onClick = [this] { Abutton3_Click(); };
  Abutton5->onClick = [this] { Abutton5_Click(); };
  Fixed.onTimer = [this] { Fixed_Timer(); };
  for (int i = 0; i < chkSystem.End(); ++i) chkSystem[i].onClick = [this] { chkSystem_Click(); };
  // The index is captured by value because i is gone by the time a click arrives.
  for (int i = 0; i < cmdTweak.End(); ++i) cmdTweak[i].onClick = [this, i] { cmdTweak_Click(i); };
}

void RegistryPanel::Layout() {
  // Labels that show data (paths, names, counts) show '&' as it is.
  LblFixed.SetUseMnemonic(false);
  layout::PanelBox(RegistryFixer);
  layout::Heading(Label11, 12, 6, 300);
  // Four white frames: 0–7 and 12–16; the display pages 8–11; the browser 26–30;
  // 17–25 and 31–35.
  const std::vector<FrameOfBoxes> frames = {
      {4, 34, 172, {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16}},
      {368, 34, 234, {8, 9, 10, 11}},
      {368, 130, 234, {26, 27, 28, 29, 30}},
      {180, 34, 184, {17, 18, 19, 20, 21, 22, 23, 24, 25, 31, 32, 33, 34, 35}},
  };
  for (int f = 0; f < static_cast<int>(frames.size()); ++f) {
    const FrameOfBoxes& group = frames[static_cast<size_t>(f)];
    ui::Frame& frame = fraEmpty.Emplace(RegistryFixer, f, std::string());
    frame.SetBackColor(layout::kWhite);
    // 24 plus 17 per box: the second frame's 4 boxes give 92, so it ends at 34 + 92 = 126, just
    // above the third at 130.
    frame.Move(group.left, group.top, group.width, 24 + static_cast<int>(group.boxes.size()) * 17);
    int row = 0;
    for (int index : group.boxes) {
      const repair::TweakEntry& entry = repair::kTweaks[static_cast<size_t>(index)];
      // The array index is the position in kTweaks, not the row: box 12 sits in row 8 of the first
      // frame. Loading and applying rely on this index.
      ui::CheckBox& box = chkSystem.Emplace(frame, index, std::string(entry.caption));
      box.SetTag(std::string(entry.tag));
      box.Move(8, 16 + row * 17, group.width - 12, 16);
      ++row;
    }
  }
  const char* tweakCaptions[] = {"应用", "全选", "全不选"};
  for (int i = 0; i < 3; ++i) {
    ui::CommandButton& button = cmdTweak.Emplace(RegistryFixer, i, std::string(tweakCaptions[i]));
    button.Move(368 + i * 79, 250, 74, 26);
  }
  Label12.Move(4, 312, 116, 14);
  PBFix.Move(122, 310, 281, 17);
  LblFixed.Move(122, 334, 260, 14);
  Abutton3.Move(408, 304, 95, 32);
  Abutton5.Move(507, 304, 95, 32);
}

void RegistryPanel::Abutton3_Click() {
  // The timer's enabled state is what tells a running animation from an idle panel. Stopping
  // leaves the bar where it was; the next Yes sets it back to 0.
  if (Fixed.Enabled()) {
    Fixed.SetEnabled(false);
    return;
  }
  if (views::ShowNotice(form_, kRepairQuestion, ui::MsgBoxButtons::YesNo) != ui::MsgBoxResult::Yes) return;
  LblFixed.SetCaption(std::string(kRepairWaitText));
  Fixed.SetEnabled(true);
  PBFix->SetValue(0);
}

void RegistryPanel::Fixed_Timer() {
  if (PBFix->Value() < PBFix->Max()) {
    PBFix->SetValue(PBFix->Value() + 1);
    return;
  }
  // Stopped before the repair because its callback runs window events: with the bar still full,
  // another tick would start a second repair inside the first.
  Fixed.SetEnabled(false);
  repair::RepairNames names;
  names.computerName = ReadComputerName(app_.Platform());
  names.userName = FillUserStatus(app_);
  const repair::RepairReport report =
      repair::RepairRegistry(app_.Platform(), names, [this] { form_.GetRuntime().DoEvents(); });
  LblFixed.SetCaption(RepairStatusText(report));
  PBFix->SetValue(0);
}

void RegistryPanel::Abutton5_Click() {
  platform::Files& files = app_.Platform().files();
  const std::vector<std::string> roots = files.DriveRoots();
  const auto results = repair::RemoveAutorunFiles(files, roots, [this] { form_.GetRuntime().DoEvents(); });
  views::ShowNotice(form_, AutorunNotice(results));
}

void RegistryPanel::chkSystem_Click() {
  if (!cekLoad_) return;
  cekSetting_ = true;
  cmdTweak[0].SetEnabled(true);
  cmdTweak[0].SetCaption(std::string(kApplyCaption));
}

void RegistryPanel::cmdTweak_Click(int index) {
  if (index == 0) Apply();
  if (index == 1) Cek();
  if (index == 2) Clear();
}

void RegistryPanel::LoadTweakStates() {
  cmdTweak[0].SetEnabled(false);
  // Setting a box raises chkSystem_Click, which returns early while this is false; otherwise
  // loading would re-enable the apply button disabled just above.
  cekLoad_ = false;
  repair::cRegistry registry(app_.Platform().registry());
  (void)repair::LoadTweakStates(registry, [this](size_t index, std::optional<repair::BoxState> state) {
    // A number the box does not take leaves it as it is.
    if (state) chkSystem[static_cast<int>(index)].SetValue(CheckStateOf(*state));
    form_.GetRuntime().DoEvents();
  });
  cekLoad_ = true;
  cekSetting_ = false;
}

// The result is ordered by box index, not by place on screen, so entry 12 belongs to kTweaks[12].
std::vector<repair::BoxState> RegistryPanel::BoxStates() const {
  std::vector<repair::BoxState> states;
  for (int i = 0; i < chkSystem.End(); ++i) {
    const ui::CheckState value = chkSystem[i].Value();
    states.push_back(value == ui::CheckState::Checked  ? repair::BoxState::Ticked
                     : value == ui::CheckState::Grayed ? repair::BoxState::Grayed
                                                       : repair::BoxState::Cleared);
  }
  return states;
}

void RegistryPanel::SetTweaksEnabled(bool enabled) {
  for (int i = 0; i < chkSystem.End(); ++i) chkSystem[i].SetEnabled(enabled);
  for (int i = 0; i < cmdTweak.End(); ++i) cmdTweak[i].SetEnabled(enabled);
}

void RegistryPanel::Apply() {
  repair::cRegistry registry(app_.Platform().registry());
  const std::vector<repair::BoxState> states = BoxStates();
  // The write lets events run after each box: a box changed meanwhile would stay
  // unwritten under "未作改变", so the boxes and their buttons wait until it is done.
  SetTweaksEnabled(false);
  const repair::TweakReport report = repair::ApplyTweaks(registry, states, [this] { form_.GetRuntime().DoEvents(); });
  SetTweaksEnabled(true);
  // Must follow SetTweaksEnabled(true), which enables this button along with the others. After
  // this, a box change is what offers it again.
  cmdTweak[0].SetEnabled(false);
  cmdTweak[0].SetCaption(std::string(kUnchangedCaption));
  (void)repair::RefreshShellIconsLocked(app_.Platform());
  if (auto notice = TweakRefusalNotice(report)) views::ShowNotice(form_, *notice);
}

// Changes the boxes alone; the registry keeps its values until Apply. Grayed boxes become ticked
// too.
void RegistryPanel::Cek() {
  for (int i = 0; i < chkSystem.End(); ++i) chkSystem[i].SetValue(ui::CheckState::Checked);
}

void RegistryPanel::Clear() {
  for (int i = 0; i < chkSystem.End(); ++i) chkSystem[i].SetValue(ui::CheckState::Unchecked);
}

}  // namespace app
