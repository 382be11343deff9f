// Where the main window's own controls sit (the navigation column and the home
// panel) and their looks; each other panel lays itself out.
#include "app/ZEQ.h"

#include "app/panels/PanelLayout.h"
#include "views/Artwork.h"
#include "views/Fonts.h"

namespace app {
namespace {

using layout::kHeight;
using layout::kNavWidth;
using layout::kPanelWidth;
using layout::kWhite;
// Places and colours the controls of the navigation column and the home panel. Layout first lets
// LayoutNavigation and LayoutHome set positions and box colours, then BackLikeParent walks the
// whole window and copies those colours down to labels, check boxes and frames. That order
// matters: a box coloured after the walk would leave its labels in the old colour, and an
// exception such as the two banner labels would be overwritten if set before it. The home panel's
// control arrays are also filled here.
const gfx::Color kLinkBlue = gfx::Rgb(0, 51, 153);

/// Labels and check boxes take the colour of the box they sit on.
void BackLikeParent(ui::Container& container) {
  for (ui::Control* c : container.Children()) {
    // A parent that is no control gives null; such a child keeps its own colour, but its children
    // are still visited.
    const ui::Control* parent = c->Parent().AsControl();
    const bool takesParents = c->Kind() == ui::ControlKind::Label || c->Kind() == ui::ControlKind::CheckBox ||
                              c->Kind() == ui::ControlKind::Frame;
    if (parent != nullptr && takesParents) c->SetBackColor(parent->BackColor());
    // Going down after colouring the container lets a colour pass through several levels: Frame1
    // takes the blue of the backdrop, then Label30 takes it from Frame1.
    if (ui::Container* inner = c->AsContainer()) BackLikeParent(*inner);
  }
}

}  // namespace

void ZEQ::Layout() {
  // Labels that show data (paths, names, counts) show '&' as it is.
  Label51.SetUseMnemonic(false);
  SetClientSize({kNavWidth + kPanelWidth, kHeight});
  SetBackColor(kWhite);
  LayoutNavigation();
  LayoutHome();
  BackLikeParent(*this);
  // Colours that differ from their box's, set after the rule above.
  for (ui::Label* onBand : {&Label20, &Label44}) onBand->SetBackColor(views::art::kBandBlue);
}

void ZEQ::LayoutNavigation() {
  // The backdrop spans the whole client area, 172 + 605 = 777 wide, not just the column. The
  // right-hand panels are declared later and lie over its right part.
  ZEQGuardAntiTrojan.Move(0, 0, kNavWidth + kPanelWidth, kHeight);
  ZEQGuardAntiTrojan.SetBorder(ui::BorderStyle::None);
  ZEQGuardAntiTrojan.SetBackColor(views::art::kNavBlue);
  Label20.Move(0, 0, kNavWidth, 44);
  Label20.SetFont(views::Points(20, true));
  Label20.SetAlign(ui::Alignment::Center);
  Label20.SetForeColor(kWhite);
  Label44.Move(0, 44, kNavWidth, 40);
  Label44.SetAlign(ui::Alignment::Center);
  Label44.SetForeColor(kWhite);
  // The list order is the order on screen: a1 at 104, a3 at 148 and a2 at 192. At 34 high they
  // leave gaps of 10 and end at 226, above Frame1 at 310.
  int top = 104;
  for (ui::CustomHost* button :
       {static_cast<ui::CustomHost*>(&a1), static_cast<ui::CustomHost*>(&a3), static_cast<ui::CustomHost*>(&a2)}) {
    button->Move(12, top, kNavWidth - 24, 34);
    top += 44;
  }
  // The hand pointer is set on the button inside each hosted view, so the host has to be
  // dereferenced first.
  for (views::AbuttonView* view : {&*a1, &*a3, &*a2}) view->Button().SetHandPointer(true);
  Frame1.Move(12, 310, kNavWidth - 24, 72);
  Label30.Move(10, 22, 56, 14);
  Label47.Move(72, 22, 70, 14);
  Label28.Move(10, 46, 60, 14);
  Label49.Move(72, 46, 70, 14);
}

void ZEQ::LayoutHome() {
  layout::PanelBox(ControlPanel);
  Label25.Move(24, 14, 200, 20);
  Label26.Move(300, 14, 200, 20);
  for (ui::Label* heading : {&Label25, &Label26}) {
    heading->SetFont(views::Points(12, true));
    heading->SetForeColor(views::art::kBandBlue);
  }
  // The links stand 30 apart in list order, from Label14 at 52 to Label19 at 52 + 7 * 30 = 262,
  // which leaves room for Label51 at 372.
  int top = 52;
  for (ui::Label* link : {&Label14, &Label23, &Label17, &Label16, &Label10, &Label22, &Label21, &Label19}) {
    link->Move(36, top, 200, 16);
    link->SetBold(true);
    link->SetForeColor(kLinkBlue);
    link->SetPointer(ui::MousePointer::Hand);
    top += 30;
  }
  Label53.Move(300, 52, 280, 32);
  ui::Frame& versions = fraEmpty.Emplace(ControlPanel, 13, std::string("版本信息"));
  versions.Move(300, 96, 280, 190);
  versions.SetBackColor(kWhite);
  versions.SetEnabled(false);
  const char* components[] = {"病毒扫描 " KESTRIX_VERSION,
                              "引擎 V.3",
                              "签名: ",
                              "主动防御 : V.3",
                              "强力删除   " KESTRIX_VERSION,
                              "进程浏览器 " KESTRIX_VERSION,
                              "防火墙 " KESTRIX_VERSION};
  // The bound must match the number of texts in components, or the loop reads past the array. The
  // rows start at 26 and the last at 26 + 6 * 22 = 158; it ends at 172, inside the frame's height
  // of 190.
  for (int i = 0; i < 7; ++i) {
    ui::Label& label = lblVersion.Emplace(versions, i, std::string(components[i]));
    label.Move(16, 26 + i * 22, 248, 14);
  }
  ui::Font link = ui::DefaultFont();
  link.bold = true;
  link.underline = true;
  Label51.Move(36, 372, 400, 16);
  Label51.SetFont(link);
  Label51.SetForeColor(gfx::Rgb(0, 0, 255));
  Label51.SetPointer(ui::MousePointer::Hand);
}

}  // namespace app
