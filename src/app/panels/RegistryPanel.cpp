// The registry panel: where its controls sit and the captions of the policy boxes.
#include "app/panels/RegistryPanel.h"

#include <array>
#include <string>
#include <vector>

#include "app/panels/PanelLayout.h"
#include "repair/engine/PolicyTweaks.h"

namespace app {
namespace {

// The policy boxes' captions in index order; repair::kTweakValueNames holds the value
// each one stands for.
constexpr std::array<const char*, 36> kTweakCaptions = {
    "任务管理器禁止",
    "禁止注册表编辑器",
    "禁止目录选项菜单",
    "禁止查找菜单",
    "禁止运行菜单",
    "禁止桌面右键单击",
    "在桌面显示Windows版本号",
    "禁止显示属性",
    "隐藏显示中外观页面",
    "隐藏显示中桌面页面",
    "隐藏屏幕保护设置页面",
    "隐藏显示中设置页面",
    "禁止隐藏和支持",
    "禁止我的电脑属性",
    "显示系统隐藏文件",
    "显示隐藏文件夹和文件",
    "显示未知文件类型扩展名",
    "禁止关机命令",
    "隐藏网络邻居图标",
    "禁止任务栏上下文菜单",
    "禁用系统托盘",
    "禁用控制面板",
    "从开始菜单中移除用户名称",
    "禁用命令提示符和批处理文件",
    "退出系统不保存设置",
    "禁用浏览器缺省上下文菜单",
    "禁止浏览器关闭选项",
    "禁止右键上下文菜单",
    "禁止浏览器中工具 / Internet选项菜单",
    "禁止选择下载目录",
    "禁止浏览器中工具 / Internet选项菜单",
    "移除短文件名 \"~\"",
    "移除浏览器文件菜单",
    "隐藏设备管理器页面",
    "隐藏文件系统按钮",
    "在地址栏显示完全路径",
};

struct FrameOfBoxes {
  int left, top, width;
  std::vector<int> boxes;
};

}  // namespace

RegistryPanel::RegistryPanel(ui::Form& form) : form_(form) { Layout(); }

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
    frame.Move(group.left, group.top, group.width, 24 + static_cast<int>(group.boxes.size()) * 17);
    int row = 0;
    for (int index : group.boxes) {
      const auto at = static_cast<size_t>(index);
      ui::CheckBox& box = chkSystem.Emplace(frame, index, std::string(kTweakCaptions[at]));
      box.SetTag(std::string(repair::kTweakValueNames[at]));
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

}  // namespace app
