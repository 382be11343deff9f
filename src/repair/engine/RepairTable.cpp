// The registry repair's 105 steps, one row each, in the order they run.
#include "repair/engine/RepairTable.h"

namespace repair {
namespace {

using platform::Hive;
constexpr Hive HKCR = Hive::ClassesRoot;
constexpr Hive HKCU = Hive::CurrentUser;
constexpr Hive HKLM = Hive::LocalMachine;
constexpr Hive HKU = Hive::Users;

constexpr RepairStep Text(Hive hive, std::string_view path, std::string_view value, std::string_view text) {
  return {hive, path, value, RepairOp::SetText, text};
}
constexpr RepairStep TextFrom(Hive hive, std::string_view path, std::string_view value, RepairData data) {
  return {hive, path, value, RepairOp::SetText, {}, 0, data};
}
constexpr RepairStep Number(Hive hive, std::string_view path, std::string_view value, uint32_t number) {
  return {hive, path, value, RepairOp::SetNumber, {}, number};
}
constexpr RepairStep NoValue(Hive hive, std::string_view path, std::string_view value) {
  return {hive, path, value, RepairOp::DeleteValue, {}};
}
constexpr RepairStep NoKey(Hive hive, std::string_view path) { return {hive, path, {}, RepairOp::DeleteKey, {}}; }

constexpr std::string_view kOpen = "\"%1\" %*";
constexpr std::string_view kWinlogon = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr std::string_view kPolicySystem = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
constexpr std::string_view kPolicyExplorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr std::string_view kAdvanced = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
constexpr std::string_view kHidden = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\Folder\\Hidden";
constexpr std::string_view kNoHidden =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\Folder\\Hidden\\NOHIDDEN";
constexpr std::string_view kShowAll =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\Folder\\Hidden\\SHOWALL";
constexpr std::string_view kHideFileExt =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\Folder\\HideFileExt";
constexpr std::string_view kMuiText = "Hide protected operating system files (Recommended)";
constexpr std::string_view kCurrentVersion = "Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr std::string_view kSystemRestore = "SOFTWARE\\Policies\\Microsoft\\Windows NT\\SystemRestore";
constexpr std::string_view kInstaller = "SOFTWARE\\Policies\\Microsoft\\Windows\\Installer";
constexpr std::string_view kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::string_view kIeMain = "Software\\Microsoft\\Internet Explorer\\Main";
#define KX_IFEO "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\"
#define KX_MINIMAL "SYSTEM\\CurrentControlSet\\Control\\SafeBoot\\Minimal\\"
#define KX_NETWORK "SYSTEM\\CurrentControlSet\\Control\\SafeBoot\\Network\\"

}  // namespace

std::string HomePageAddress() { return std::string(kHomePageHost) + std::string(kHomePagePath); }

const std::array<RepairStep, 105> kRepairSteps = {
    Text(HKLM, kWinlogon, "Shell", "Explorer.exe"),  // 1 (step 59 writes it again)
    Text(HKCR, "exefile\\shell\\open\\command", "", kOpen),
    Text(HKCR, "lnkfile\\shell\\open\\command", "", kOpen),
    Text(HKCR, "piffile\\shell\\open\\command", "", kOpen),
    Text(HKCR, "batfile\\shell\\open\\command", "", kOpen),
    Text(HKCR, "comfile\\shell\\open\\command", "", kOpen),
    Text(HKCR, "cmdfile\\shell\\open\\command", "", kOpen),
    Text(HKCR, "scrfile\\shell\\open\\command", "", kOpen),
    Text(HKCR, "regfile\\shell\\open\\command", "", "regedit.exe %1"),
    NoValue(HKCU, kPolicySystem, "DisableTaskMgr"),  // 10
    NoValue(HKLM, kPolicySystem, "DisableTaskMgr"),
    NoValue(HKCU, kPolicySystem, "DisableRegistryTools"),
    NoValue(HKLM, kPolicySystem, "DisableRegistryTools"),
    NoValue(HKCU, kPolicyExplorer, "NoFolderOptions"),
    NoValue(HKCU, kPolicyExplorer, "NoFind"),
    NoValue(HKCU, kPolicyExplorer, "NoRun"),
    NoValue(HKLM, kPolicyExplorer, "NoFolderOptions"),
    NoValue(HKLM, kPolicyExplorer, "NoFind"),
    NoValue(HKLM, kPolicyExplorer, "NoRun"),
    Number(HKCU, kAdvanced, "Hidden", 2),  // 20
    Number(HKLM, kHidden, "CheckedValue", 2),
    Number(HKLM, kHidden, "DefaultValue", 2),
    Text(HKLM, kHidden, "Bitmap", "%SystemRoot%\\system32\\SHELL32.dll,4"),
    Text(HKLM, kHidden, "Text", "@shell32.dll,-30499"),
    Text(HKLM, kHidden, "Type", "group"),
    Number(HKLM, kNoHidden, "CheckedValue", 2),
    Number(HKLM, kNoHidden, "DefaultValue", 2),
    Text(HKLM, kNoHidden, "Text", "@shell32.dll,-30501"),
    Text(HKLM, kNoHidden, "Type", "radio"),
    Number(HKLM, kShowAll, "CheckedValue", 1),  // 30
    Number(HKLM, kShowAll, "DefaultValue", 2),
    Text(HKLM, kShowAll, "Text", "@shell32.dll,-30500"),
    Text(HKLM, kShowAll, "Type", "radio"),
    Number(HKCU, kAdvanced, "HideFileExt", 1),
    Number(HKLM, kHideFileExt, "CheckedValue", 1),
    Number(HKLM, kHideFileExt, "DefaultValue", 1),
    NoValue(HKLM, kHideFileExt, "HideFileExt"),
    Text(HKLM, kHideFileExt, "Text", "@shell32.dll,-30503"),
    Text(HKLM, kHideFileExt, "Type", "checkbox"),
    Number(HKLM, kHideFileExt, "UncheckedValue", 0),  // 40
    Number(HKCU, kAdvanced, "ShowSuperHidden", 0),
    Text(HKLM, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug", "Auto", "0"),
    Text(HKCU, "Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache", "@shell32.dll,-30508", kMuiText),
    Text(HKU, "S-1-5-21-1417001333-1060284298-725345543-500\\Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache",
         "@shell32.dll,-30508", kMuiText),
    Text(HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\Folder\\SuperHidden", "Text",
         "@shell32.dll,-30508"),
    TextFrom(HKLM, kCurrentVersion, "RegisteredOwner", RepairData::UserName),
    TextFrom(HKLM, kCurrentVersion, "RegisteredOrganization", RepairData::ComputerName),
    Number(HKCU, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\CabinetState", "FullPathAddress", 1),
    NoKey(HKCU, kPolicySystem),
    NoKey(HKU, "S-1-5-21-1547161642-1343024091-725345543-500\\Software\\Policies\\Microsoft\\Windows\\System"),  // 50
    Number(HKLM, kSystemRestore, "DisableConfig", 0),
    Number(HKLM, kSystemRestore, "DisableSR", 0),
    Number(HKLM, kInstaller, "LimitSystemRestoreCheckpointing", 0),
    Number(HKLM, kInstaller, "DisableMSI", 0),
    Text(HKLM, "SYSTEM\\CurrentControlSet\\Control\\SafeBoot\\", "AlternateShell", "cmd.exe"),
    Text(HKCU, "Control Panel\\Desktop\\", "SCRNSAVE.EXE", ""),
    Number(HKCU, "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\WinOldApp", "Disabled", 0),
    Number(HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\WinOldApp", "Disabled", 0),
    Text(HKLM, kWinlogon, "Shell", "Explorer.exe "),
    Text(HKLM, kWinlogon, "Userinit", "userinit.exe"),  // 60
    NoValue(HKLM, kRun, "PaRaY_VM"),
    NoValue(HKLM, kRun, "ConfigVir"),
    NoValue(HKLM, kRun, "NviDiaGT"),
    NoValue(HKLM, kRun, "NarmonVirusAnti"),
    NoValue(HKLM, kRun, "AVManager"),
    Text(HKCU, kIeMain, "Window Title", ""),
    NoValue(HKLM, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", "EnableLUA"),
    NoValue(HKCR, "exefile", "NeverShowExt"),
    NoKey(HKLM, KX_IFEO "msconfig.exe"),
    NoKey(HKLM, KX_IFEO "rstrui.exe"),  // 70
    NoKey(HKLM, KX_IFEO "wscript.exe"),
    NoKey(HKLM, KX_IFEO "mmc.exe"),
    NoKey(HKLM, KX_IFEO "procexp.exe"),
    NoKey(HKLM, KX_IFEO "msiexec.exe"),
    NoKey(HKLM, KX_IFEO "taskkill.exe"),
    NoKey(HKLM, KX_IFEO "cmd.exe"),
    NoKey(HKLM, KX_IFEO "tasklist.exe"),
    NoKey(HKLM, KX_IFEO "HokageFile.exe"),
    NoKey(HKLM, KX_IFEO "Rin.exe"),
    NoKey(HKLM, KX_IFEO "Obito.exe"),  // 80
    NoKey(HKLM, KX_IFEO "KakashiHatake.exe"),
    NoKey(HKLM, KX_IFEO "HOKAGE4.exe"),
    NoValue(HKLM, kRun, "kebodohan"),
    NoValue(HKLM, kRun, "pemalas"),
    NoValue(HKLM, kRun, "mulut_besar"),
    NoValue(HKLM, kRun, "otak_udang"),
    TextFrom(HKCU, kIeMain, "Start Page", RepairData::HomePage),
    TextFrom(HKLM, kIeMain, "Start Page", RepairData::HomePage),
    Text(HKLM, KX_MINIMAL "dmboot.sys", "", "Driver"),
    Text(HKLM, KX_MINIMAL "dmio.sys", "", "Driver"),  // 90
    Text(HKLM, KX_MINIMAL "dmload.sys", "", "Driver"),
    Text(HKLM, KX_MINIMAL "sermouse.sys", "", "Driver"),
    Text(HKLM, KX_MINIMAL "sr.sys", "", "FSFilter System Recovery"),
    Text(HKLM, KX_MINIMAL "vga.sys", "", "Driver"),
    Text(HKLM, KX_MINIMAL "vgasave.sys", "", "Driver"),
    Text(HKLM, KX_NETWORK "dmboot.sys", "", "Driver"),
    Text(HKLM, KX_NETWORK "dmiot.sys", "", "Driver"),
    Text(HKLM, KX_NETWORK "rdpcdd.sys", "", "Driver"),
    Text(HKLM, KX_NETWORK "rdpdd.sys", "", "Driver"),
    Text(HKLM, KX_NETWORK "rdpwd.sys", "", "Driver"),  // 100
    Text(HKLM, KX_NETWORK "sermouse.sys", "", "Driver"),
    Text(HKLM, KX_NETWORK "tdpipe.sys", "", "Driver"),
    Text(HKLM, KX_NETWORK "tdtcp.sys", "", "Driver"),
    Text(HKLM, KX_NETWORK "vga.sys", "", "Driver"),
    Text(HKLM, KX_NETWORK "vgasave.sys", "", "Driver"),  // 105
};

#undef KX_IFEO
#undef KX_MINIMAL
#undef KX_NETWORK

}  // namespace repair
