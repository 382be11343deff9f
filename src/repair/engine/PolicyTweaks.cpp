// The 36 policy tweaks: their table, loading and applying.
#include "repair/engine/PolicyTweaks.h"

namespace repair {

using G = TweakGroup;

// Ties a fixed set of check boxes to registry values and moves states both ways. An entry's group
// gives the key path and hives, its trimmed tag gives the value name, and its rule gives the
// number stored. Loading and applying both walk this table by position, so a box's index is its
// identity: moving an entry makes callers' states and changes land on another value. The two apply
// functions write through ApplyTweak, which adds each hive's outcome to a shared report.
const std::array<TweakEntry, 36> kTweaks = {{
    {"任务管理器禁止", "DisableTaskMgr", G::S2},
    {"禁止注册表编辑器", "DisableRegistryTools", G::S2},
    {"禁止目录选项菜单", "NoFolderOptions", G::E2},
    {"禁止查找菜单", "NoFind", G::E2},
    {"禁止运行菜单", "NoRun", G::E2},
    {"禁止桌面右键单击", "NoViewContextMenu", G::E2},
    {"在桌面显示Windows版本号", "PaintDesktopVersion", G::D},
    {"禁止显示属性", "NoDispCPL", G::S2},
    {"隐藏显示中外观页面", "NoDispAppearancePage", G::S2},
    {"隐藏显示中桌面页面", "NoDispBackgroundPage", G::S2},
    {"隐藏屏幕保护设置页面", "NoDispScrSavPage", G::S2},
    {"隐藏显示中设置页面", "NoDispSettingsPage", G::S2},
    {"禁止隐藏和支持", "NoSMHelp", G::E2},
    {"禁止我的电脑属性", "NoPropertiesMyComputer", G::E2},
    {"显示系统隐藏文件", "ShowSuperHidden ", G::A},
    {"显示隐藏文件夹和文件", "Hidden ", G::A, TweakRule::HiddenFiles},
    {"显示未知文件类型扩展名", "HideFileExt", G::A, TweakRule::FileExt},
    {"禁止关机命令", "NoClose", G::E2},
    {"隐藏网络邻居图标", "NoNetHood", G::E2},
    {"禁止任务栏上下文菜单", "NoTrayContextMenu", G::E2},
    {"禁用系统托盘", "NoTrayItemsDisplay", G::E2},
    {"禁用控制面板", "NoControlPanel", G::E2},
    {"从开始菜单中移除用户名称", "NoUserNameInStartMenu", G::E2},
    {"禁用命令提示符和批处理文件", "DisableCMD", G::W},
    {"退出系统不保存设置", "NoSaveSettings", G::E2},
    {"禁用浏览器缺省上下文菜单", "NoViewContextMenu", G::E2},
    {"禁止浏览器关闭选项", "NoBrowserClose", G::R},
    {"禁止右键上下文菜单", "NoBrowserContextMenu", G::R},
    {"禁止浏览器中工具 / Internet选项菜单", "NoBrowserOptions", G::R},
    {"禁止选择下载目录", "NoBrowserOptions", G::R},
    {"禁止浏览器中工具 / Internet选项菜单", "NoBrowserOptions", G::R},
    {"移除短文件名 \"~\"", "NameNumericTail", G::F},
    {"移除浏览器文件菜单", "NoFileMenu", G::E1},
    {"隐藏设备管理器页面", "NoDevMgrPage", G::S1},
    {"隐藏文件系统按钮", "NoFileSysPage", G::S1},
    {"在地址栏显示完全路径", "FullPathAddress", G::C, TweakRule::FullPath},
}};

std::string TweakValueName(const TweakEntry& entry) {
  std::string_view name = entry.tag;
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

// S1 shares its path with S2, and E1 with E2; those pairs differ only in the hives TweakHives
// gives them. The switch has no default, and a group outside the enumeration would get an empty
// path.
std::string_view TweakKeyPath(TweakGroup group) {
  switch (group) {
    case G::S2:
    case G::S1: return "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
    case G::E2:
    case G::E1: return "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
    case G::D: return "Control Panel\\Desktop";
    case G::A: return "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
    case G::W: return "Software\\Policies\\Microsoft\\Windows\\System";
    case G::R: return "Software\\Policies\\Microsoft\\Internet Explorer\\Restrictions";
    case G::F: return "SYSTEM\\CurrentControlSet\\Control\\FileSystem";
    case G::C: return "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\CabinetState";
  }
  return {};
}

// The order matters and the list is never empty: LoadTweakStates takes the last hive as the one to
// read, so for S2 and E2 the machine's must stay at the end.
std::vector<Hive> TweakHives(TweakGroup group) {
  if (group == G::S2 || group == G::E2) return {Hive::CurrentUser, Hive::LocalMachine};
  if (group == G::F) return {Hive::LocalMachine};
  return {Hive::CurrentUser};
}

std::vector<std::optional<BoxState>> LoadTweakStates(
    cRegistry& registry, const std::function<void(size_t, std::optional<BoxState>)>& onEach) {
  std::vector<std::optional<BoxState>> states;
  states.reserve(kTweaks.size());
  for (const TweakEntry& entry : kTweaks) {
    // Of the two hives of S2 and E2 the machine's reading decides: it is the one in force.
    const Hive hive = TweakHives(entry.group).back();
    // A missing key or value, or one that is no number, reads as 0. That shows a Standard,
    // HiddenFiles or FullPath box as cleared, but a FileExt box as ticked.
    const int32_t number = registry.GetSettingLong(hive, TweakKeyPath(entry.group), TweakValueName(entry), 0);
    std::optional<BoxState> state;
    if (entry.rule == TweakRule::HiddenFiles) {
      state = number == 1 ? BoxState::Ticked : BoxState::Cleared;
    } else if (entry.rule == TweakRule::FileExt) {
      state = number == 0 ? BoxState::Ticked : BoxState::Cleared;
    } else if (number >= 0 && number <= 2) {
      // The range check keeps the cast to numbers BoxState has; a stored 5, for example, leaves
      // the state empty.
      state = static_cast<BoxState>(number);
    }
    states.push_back(state);
    // The state has already been added, so the size less one is this box's index.
    if (onEach) onEach(states.size() - 1, state);
  }
  return states;
}

StepOutcome SetTweakValue(cRegistry& registry, bool ticked, Hive hive, std::string_view path, std::string_view value) {
  // Ticking creates or overwrites the value, while clearing removes it, so no 0 is ever stored
  // here. Clearing a value that does not exist gives Absent, which ApplyTweak counts as written.
  if (ticked) return registry.SaveSettingLong(hive, path, value, 1);
  return registry.DeleteValue(hive, path, value);
}

namespace {

// Writes box `index` in `state` to each of its hives and counts what happened.
void ApplyTweak(cRegistry& registry, size_t index, BoxState state, TweakReport& report) {
  const TweakEntry& entry = kTweaks[index];
  const std::string name = TweakValueName(entry);
  const std::string_view path = TweakKeyPath(entry.group);
  for (Hive hive : TweakHives(entry.group)) {
    // Starts as Failed so that a rule the switch does not handle would be reported rather than
    // counted as written.
    StepOutcome outcome = StepOutcome::Failed;
    switch (entry.rule) {
      case TweakRule::Standard:
        // A grayed box counts as ticked.
        outcome = SetTweakValue(registry, state != BoxState::Cleared, hive, path, name);
        break;
      case TweakRule::HiddenFiles:
        // Grayed stores 2 here, the same as cleared, whereas under Standard it counts as ticked.
        // The value is never deleted.
        outcome = registry.SaveSettingLong(hive, path, name, state == BoxState::Ticked ? 1 : 2);
        break;
      case TweakRule::FileExt:
        // The value says to hide extensions while the box says to show them, so the numbers are
        // turned round: ticked or grayed stores 0, cleared stores 1.
        outcome = registry.SaveSettingLong(hive, path, name, state != BoxState::Cleared ? 0 : 1);
        break;
      case TweakRule::FullPath:
        outcome = registry.SaveSettingLong(hive, path, name, state == BoxState::Ticked ? 1 : 0);
        break;
    }
    // Each hive is counted by itself. If box 0 is accepted in the user's hive but refused in the
    // machine's, written and refused both go up by one, and notDone gains a single line for the
    // machine's hive. Outcomes such as Unchanged and Absent count as written, since the registry
    // already holds what the box asks for.
    if (outcome == StepOutcome::Refused || outcome == StepOutcome::Failed) {
      ++(outcome == StepOutcome::Refused ? report.refused : report.failed);
      report.notDone.push_back(std::string(platform::HiveAbbreviation(hive)) + "\\" + std::string(path) + "\\" + name);
    } else {
      ++report.written;
    }
  }
}

}  // namespace

TweakReport ApplyTweaks(cRegistry& registry, std::span<const BoxState> states, const std::function<void()>& afterEach) {
  TweakReport report;
  // Stops at the shorter of the two, so a short `states` leaves the remaining boxes unwritten and
  // extra states are ignored. Where boxes share a value the last one wins: 28 and 29 ticked with
  // 30 cleared ends with the value deleted.
  for (size_t i = 0; i < kTweaks.size() && i < states.size(); ++i) {
    ApplyTweak(registry, i, states[i], report);
    if (afterEach) afterEach();
  }
  return report;
}

bool SharesValue(size_t a, size_t b) {
  const TweakEntry& first = kTweaks[a];
  const TweakEntry& second = kTweaks[b];
  // Compares the resolved path and name rather than group and tag, because different groups can
  // lead to one key and tags may differ only in blanks.
  if (TweakKeyPath(first.group) != TweakKeyPath(second.group) || TweakValueName(first) != TweakValueName(second))
    return false;
  // The same path and name in separate hives are separate values, so at least one hive must be
  // common to both. An S1 and an S2 box, for instance, would meet in the user's hive.
  for (Hive hive : TweakHives(first.group)) {
    for (Hive other : TweakHives(second.group))
      if (hive == other) return true;
  }
  return false;
}

std::optional<std::pair<TweakChange, TweakChange>> FindDisagreement(std::span<const TweakChange> changes) {
  // Finds the earliest change that clashes with one before it. For 28 ticked, 5 ticked, 30
  // cleared, the third is checked against the first and that pair is returned, in list order.
  for (size_t later = 1; later < changes.size(); ++later) {
    for (size_t earlier = 0; earlier < later; ++earlier) {
      if (changes[earlier].state != changes[later].state && SharesValue(changes[earlier].index, changes[later].index))
        return std::pair{changes[earlier], changes[later]};
    }
  }
  return std::nullopt;
}

TweakReport ApplyTweakChanges(cRegistry& registry, std::span<const TweakChange> changes) {
  TweakReport report;
  for (const TweakChange& change : changes) {
    // An index past the table is skipped without being counted in the report.
    if (change.index < kTweaks.size()) ApplyTweak(registry, change.index, change.state, report);
  }
  return report;
}

}  // namespace repair
