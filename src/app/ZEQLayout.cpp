// Where the main window's controls sit, their looks, and the fixed rows of the
// policy boxes.
#include "app/ZEQ.h"

#include <array>

#include "protection/views/Artwork.h"

namespace app {
namespace {

constexpr int kNavWidth = 172;
constexpr int kPanelWidth = 605;
constexpr int kHeight = 412;
const gfx::Color kWhite = gfx::colors::White;
const gfx::Color kLinkBlue = gfx::Rgb(0, 51, 153);

ui::Font Points(double points, bool bold) {
  ui::Font f = ui::DefaultFont();
  f.points = points;
  f.bold = bold;
  return f;
}

void Heading(ui::Label& label, int left, int top, int width) {
  label.Move(left, top, width, 24);
  label.SetFont(Points(14, true));
  label.SetForeColor(views::art::kBandBlue);
}

/// A right-hand panel: white, borderless, over the area right of the column.
void PanelBox(ui::PictureBox& box) {
  box.Move(kNavWidth, 0, kPanelWidth, kHeight);
  box.SetBorder(ui::BorderStyle::None);
  box.SetBackColor(kWhite);
}

/// Labels and check boxes take the colour of the box they sit on.
void BackLikeParent(ui::Container& container) {
  for (ui::Control* c : container.Children()) {
    const ui::Control* parent = c->Parent().AsControl();
    const bool takesParents = c->Kind() == ui::ControlKind::Label || c->Kind() == ui::ControlKind::CheckBox ||
                              c->Kind() == ui::ControlKind::Frame;
    if (parent != nullptr && takesParents) c->SetBackColor(parent->BackColor());
    if (ui::Container* inner = c->AsContainer()) BackLikeParent(*inner);
  }
}

struct Tweak {
  const char* caption;
  const char* tag;
};

// The policy boxes in index order: caption and the registry value name they stand for.
constexpr std::array<Tweak, 36> kTweaks = {{
    {"任务管理器禁止", "DisableTaskMgr"},
    {"禁止注册表编辑器", "DisableRegistryTools"},
    {"禁止目录选项菜单", "NoFolderOptions"},
    {"禁止查找菜单", "NoFind"},
    {"禁止运行菜单", "NoRun"},
    {"禁止桌面右键单击", "NoViewContextMenu"},
    {"在桌面显示Windows版本号", "PaintDesktopVersion"},
    {"禁止显示属性", "NoDispCPL"},
    {"隐藏显示中外观页面", "NoDispAppearancePage"},
    {"隐藏显示中桌面页面", "NoDispBackgroundPage"},
    {"隐藏屏幕保护设置页面", "NoDispScrSavPage"},
    {"隐藏显示中设置页面", "NoDispSettingsPage"},
    {"禁止隐藏和支持", "NoSMHelp"},
    {"禁止我的电脑属性", "NoPropertiesMyComputer"},
    {"显示系统隐藏文件", "ShowSuperHidden "},
    {"显示隐藏文件夹和文件", "Hidden "},
    {"显示未知文件类型扩展名", "HideFileExt"},
    {"禁止关机命令", "NoClose"},
    {"隐藏网络邻居图标", "NoNetHood"},
    {"禁止任务栏上下文菜单", "NoTrayContextMenu"},
    {"禁用系统托盘", "NoTrayItemsDisplay"},
    {"禁用控制面板", "NoControlPanel"},
    {"从开始菜单中移除用户名称", "NoUserNameInStartMenu"},
    {"禁用命令提示符和批处理文件", "DisableCMD"},
    {"退出系统不保存设置", "NoSaveSettings"},
    {"禁用浏览器缺省上下文菜单", "NoViewContextMenu"},
    {"禁止浏览器关闭选项", "NoBrowserClose"},
    {"禁止右键上下文菜单", "NoBrowserContextMenu"},
    {"禁止浏览器中工具 / Internet选项菜单", "NoBrowserOptions"},
    {"禁止选择下载目录", "NoBrowserOptions"},
    {"禁止浏览器中工具 / Internet选项菜单", "NoBrowserOptions"},
    {"移除短文件名 \"~\"", "NameNumericTail"},
    {"移除浏览器文件菜单", "NoFileMenu"},
    {"隐藏设备管理器页面", "NoDevMgrPage"},
    {"隐藏文件系统按钮", "NoFileSysPage"},
    {"在地址栏显示完全路径", "FullPathAddress"},
}};

struct FrameOfBoxes {
  int left, top, width;
  std::vector<int> boxes;
};

}  // namespace

void ZEQ::Layout() {
  SetClientSize({kNavWidth + kPanelWidth, kHeight});
  SetBackColor(kWhite);
  ImageList2.Add(ui::Icon::FromPixels(views::art::ThreatGlyph(), views::art::kTransparent));
  for (int i = 0; i < 3; ++i) ImlVir.Add(ui::Icon::FromPixels(views::art::ThreatGlyph(), views::art::kTransparent));
  LayoutNavigation();
  LayoutScanner();
  LayoutQuarantine();
  LayoutRegistry();
  LayoutSignature();
  LayoutHome();
  BackLikeParent(*this);
  // Colours that differ from their box's, set after the rule above.
  for (ui::Label* onBand : {&Label20, &Label44}) onBand->SetBackColor(views::art::kBandBlue);
}

void ZEQ::LayoutNavigation() {
  ZEQGuardAntiTrojan.Move(0, 0, kNavWidth + kPanelWidth, kHeight);
  ZEQGuardAntiTrojan.SetBorder(ui::BorderStyle::None);
  ZEQGuardAntiTrojan.SetBackColor(views::art::kNavBlue);
  Label20.Move(0, 0, kNavWidth, 44);
  Label20.SetFont(Points(20, true));
  Label20.SetAlign(ui::Alignment::Center);
  Label20.SetForeColor(kWhite);
  Label44.Move(0, 44, kNavWidth, 40);
  Label44.SetAlign(ui::Alignment::Center);
  Label44.SetForeColor(kWhite);
  int top = 104;
  for (ui::CustomHost* button : {static_cast<ui::CustomHost*>(&a1), static_cast<ui::CustomHost*>(&a3),
                                 static_cast<ui::CustomHost*>(&a2)}) {
    button->Move(12, top, kNavWidth - 24, 34);
    top += 44;
  }
  for (views::AbuttonView* view : {&*a1, &*a3, &*a2}) view->Button().SetHandPointer(true);
  Frame1.Move(12, 310, kNavWidth - 24, 72);
  Label30.Move(10, 22, 56, 14);
  Label47.Move(72, 22, 70, 14);
  Label28.Move(10, 46, 60, 14);
  Label49.Move(72, 46, 70, 14);
}

void ZEQ::LayoutScanner() {
  PanelBox(PicScanner);
  Heading(Label32, 12, 10, 300);
  Scanner.Move(0, 40, kPanelWidth, kHeight - 40);
  Scanner.SetBorder(ui::BorderStyle::None);
  Scanner.SetBackColor(kWhite);
  Text1.Move(12, 6, 398, 22);
  Command5.Move(418, 2, 84, 30);
  Command2.Move(508, 2, 85, 30);
  ListView1.Move(12, 40, 581, 200);
  ListView1.SetCheckBoxes(true);
  ListView1.SetSmallIcons(&ImlVir);
  ListView1.AddColumn("威胁名称", 130);
  ListView1.AddColumn("位置 ", 200);
  ListView1.AddColumn("报告", 60);
  ListView1.AddColumn("日期/时间", 110);
  ListView1.AddColumn("大小 [ 字节]", 77);
  Label2.Move(12, 248, 60, 14);
  Label59.Move(76, 248, 300, 14);
  lblVir.Move(400, 248, 193, 14);
  lblVir.SetAlign(ui::Alignment::Right);
  lblVir.SetForeColor(gfx::colors::Red);
  Label1.Move(12, 268, 60, 14);
  lblScan.Move(76, 268, 517, 14);
  lblScan.SetWordWrap(false);
  Label56.Move(12, 288, 60, 14);
  JumlahFile.Move(76, 288, 80, 14);
  Label55.Move(170, 288, 60, 14);
  JumlahDirectori.Move(234, 288, 80, 14);
  Label3.Move(330, 288, 40, 14);
  lblFile.Move(374, 288, 120, 14);
  C.Move(12, 310, 84, 30);
  Abutton4.Move(104, 310, 84, 30);
  Check1.Move(200, 316, 80, 18);
  Picture5.Move(0, kHeight - 40 - 24, kPanelWidth, 24);
  Picture5.SetBackColor(gfx::SystemColor(gfx::sys::ButtonFace));
  lblCount.Move(8, 5, 60, 14);
  lblCount.SetToolTip("Количество проверенных объектов");
  lblFound.Move(80, 5, 60, 14);
  lblFound.SetToolTip("Количество найденных угроз");
  lblCleaned.Move(152, 5, 60, 14);
  lblCleaned.SetToolTip("Количество вылеченных");
}

void ZEQ::LayoutQuarantine() {
  PanelBox(Picture4);
  Picture4.SetVisible(false);
  Heading(Label18, 12, 10, 300);
  lblviri.Move(12, 44, 200, 14);
  lblviri.SetBold(true);
  Qrtna.Move(12, 64, 460, 300);
  Qrtna.SetPattern("*.zeq");
  Abutton6.Move(484, 64, 110, 30);
  Abutton7.Move(484, 102, 110, 30);
  Abutton9.Move(484, 140, 110, 30);
  Abutton8.Move(484, 334, 110, 30);
  Label27.Move(12, 372, 580, 30);
}

void ZEQ::LayoutRegistry() {
  PanelBox(RegistryFixer);
  Heading(Label11, 12, 6, 300);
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
    frame.SetBackColor(kWhite);
    frame.Move(group.left, group.top, group.width, 24 + static_cast<int>(group.boxes.size()) * 17);
    int row = 0;
    for (int index : group.boxes) {
      const Tweak& tweak = kTweaks[static_cast<size_t>(index)];
      ui::CheckBox& box = chkSystem.Emplace(frame, index, std::string(tweak.caption));
      box.SetTag(tweak.tag);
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

void ZEQ::LayoutSignature() {
  PanelBox(Picture3);
  Picture3.SetVisible(false);
  Signature.Move(0, 0, kPanelWidth, kHeight);
  Signature.SetBorder(ui::BorderStyle::None);
  Signature.SetBackColor(kWhite);
  Heading(Label6, 12, 10, 200);
  lstVirus.Move(12, 40, 300, 330);
  lstVirus.AddColumn("Threat Name", 276);
  lstVirus.SetSmallIcons(&ImageList2);
  Label7.Move(324, 44, 92, 14);
  lblVirusCount.Move(420, 44, 170, 14);
  lblVirusCount.SetBold(true);
  lblVirusCount.SetForeColor(gfx::colors::Red);
  Label8.Move(324, 66, 92, 14);
  lblLastUpdate.Move(420, 66, 170, 14);
  lblLastUpdate.SetBold(true);
  lblLastUpdate.SetForeColor(gfx::colors::Blue);
  Frame3.Move(324, 96, 268, 136);
  Label5.Move(12, 22, 84, 14);
  lblname1.Move(100, 22, 160, 14);
  Label45.Move(12, 44, 84, 14);
  lbltype2.Move(100, 44, 160, 14);
  Label9.Move(12, 66, 100, 14);
  Label4.Move(12, 88, 100, 14);
  Label54.Move(12, 110, 100, 14);
  Abutton1.Move(324, 250, 100, 30);
  Abutton2.Move(432, 250, 100, 30);
}

void ZEQ::LayoutHome() {
  PanelBox(ControlPanel);
  Label25.Move(24, 14, 200, 20);
  Label26.Move(300, 14, 200, 20);
  for (ui::Label* heading : {&Label25, &Label26}) {
    heading->SetFont(Points(12, true));
    heading->SetForeColor(views::art::kBandBlue);
  }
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
  const char* components[] = {"病毒扫描 1.0.3",    "引擎 V.3",          "签名: ",       "主动防御 : V.3",
                              "强力删除   1.0.3", "进程浏览器 1.0.3", "防火墙 1.0.3"};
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
