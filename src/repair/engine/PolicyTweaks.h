// The policy tweaks' table: for each of the 36 boxes, the registry value it stands
// for, in box order.
#pragma once

#include <array>
#include <string_view>

namespace repair {

/// The value names, by box index. Some boxes share a value (5 and 25, 28 to 30), and
/// two names carry a trailing blank ("ShowSuperHidden ", "Hidden "), as the boxes'
/// tags always have.
inline constexpr std::array<std::string_view, 36> kTweakValueNames = {
    "DisableTaskMgr",
    "DisableRegistryTools",
    "NoFolderOptions",
    "NoFind",
    "NoRun",
    "NoViewContextMenu",
    "PaintDesktopVersion",
    "NoDispCPL",
    "NoDispAppearancePage",
    "NoDispBackgroundPage",
    "NoDispScrSavPage",
    "NoDispSettingsPage",
    "NoSMHelp",
    "NoPropertiesMyComputer",
    "ShowSuperHidden ",
    "Hidden ",
    "HideFileExt",
    "NoClose",
    "NoNetHood",
    "NoTrayContextMenu",
    "NoTrayItemsDisplay",
    "NoControlPanel",
    "NoUserNameInStartMenu",
    "DisableCMD",
    "NoSaveSettings",
    "NoViewContextMenu",
    "NoBrowserClose",
    "NoBrowserContextMenu",
    "NoBrowserOptions",
    "NoBrowserOptions",
    "NoBrowserOptions",
    "NameNumericTail",
    "NoFileMenu",
    "NoDevMgrPage",
    "NoFileSysPage",
    "FullPathAddress",
};

}  // namespace repair
