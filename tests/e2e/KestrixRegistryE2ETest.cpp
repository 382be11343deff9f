// The registry panel of Kestrix.exe under Wine: the policy boxes show what the test
// stored before the start, applying a box writes its value, and "修复注册表" undoes
// seeded damage in Wine's registry; screenshots of the panel before and after.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"
#include "KestrixApp.h"

namespace {

using namespace e2e;
using namespace kestrix_e2e;
using namespace std::chrono_literals;

const std::wstring kPolicySystem = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const std::wstring kPolicyExplorer = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
const std::wstring kAdvanced = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";

std::optional<std::vector<BYTE>> ReadValue(HKEY hive, const std::wstring& path, const std::wstring& name,
                                           DWORD* type = nullptr) {
  DWORD size = 0;
  if (RegGetValueW(hive, path.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<BYTE> data(size);
  if (RegGetValueW(hive, path.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, type, data.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  data.resize(size);
  return data;
}

void WriteDword(HKEY hive, const std::wstring& path, const std::wstring& name, DWORD value) {
  ASSERT_EQ(RegSetKeyValueW(hive, path.c_str(), name.c_str(), REG_DWORD, &value, sizeof value), ERROR_SUCCESS);
}

std::optional<DWORD> ReadDword(HKEY hive, const std::wstring& path, const std::wstring& name) {
  DWORD type = 0;
  auto data = ReadValue(hive, path, name, &type);
  if (!data || type != REG_DWORD || data->size() != 4) return std::nullopt;
  return *reinterpret_cast<const DWORD*>(data->data());
}

/// Puts a machine-wide value back as it was when the test began (the repair changes
/// settings the other tests of this Wine session run with).
class Restore {
 public:
  Restore(HKEY hive, std::wstring path, std::wstring name)
      : hive_(hive), path_(std::move(path)), name_(std::move(name)), before_(ReadValue(hive_, path_, name_, &type_)) {}
  ~Restore() {
    if (before_) {
      RegSetKeyValueW(hive_, path_.c_str(), name_.c_str(), type_, before_->data(), static_cast<DWORD>(before_->size()));
    } else {
      RegDeleteKeyValueW(hive_, path_.c_str(), name_.c_str());
    }
  }

 private:
  HKEY hive_;
  std::wstring path_, name_;
  DWORD type_ = 0;
  std::optional<std::vector<BYTE>> before_;
};

Window Box(const Window& main, const std::wstring& caption) {
  return main.WaitForChild(Match{.className = L"Button", .text = caption, .visibleOnly = true});
}

TEST(KestrixRegistryPanel, BoxesShowStoredValuesApplyWritesAndRepairUndoesDamage) {
  const Restore aeDebug(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug", L"Auto");
  const Restore shell(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", L"Shell");
  const Restore userinit(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", L"Userinit");
  const Restore owner(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"RegisteredOwner");
  const Restore organization(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                             L"RegisteredOrganization");
  // Damage, and a machine policy that the boxes must show.
  WriteDword(HKEY_CURRENT_USER, kPolicySystem, L"DisableTaskMgr", 1);
  WriteDword(HKEY_LOCAL_MACHINE, kPolicySystem, L"DisableTaskMgr", 1);
  WriteDword(HKEY_LOCAL_MACHINE, kPolicyExplorer, L"NoRun", 1);
  WriteDword(HKEY_CURRENT_USER, kAdvanced, L"Hidden", 0);

  StagedFolder folder;
  Kestrix app(folder);
  app.WaitForStartUp();
  Window main = app.OpenMainWindow();
  Click(SkinnedButton(main, L"注册表修复", L"a2"));
  const Window taskManager = Box(main, L"任务管理器禁止");
  const Window run = Box(main, L"禁止运行菜单");
  const Window find = Box(main, L"禁止查找菜单");
  EXPECT_EQ(taskManager.Send(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(run.Send(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(find.Send(BM_GETCHECK), BST_UNCHECKED);
  const Window apply = main.Child(Match{.className = L"Button", .text = L"应用"});
  EXPECT_FALSE(apply.IsEnabled());
  SaveScreenshot(ScreenshotFile(L"registry-before.png"));

  // Clearing "禁止运行菜单" and applying deletes the machine's NoRun.
  ClickButton(run);
  WaitUntil([&] { return apply.IsEnabled(); }, 10s, "the apply button to be offered");
  ClickButton(apply);
  apply.WaitForText(L"未作改变", 20s);
  EXPECT_FALSE(apply.IsEnabled());
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kPolicyExplorer, L"NoRun"), std::nullopt);
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kPolicySystem, L"DisableTaskMgr"), 1u);

  // The repair: confirm, the bar fills for about 7 s, then the status text.
  Click(SkinnedButton(main, L"修复注册表", L"Abutton3"));
  MessageBoxWindow question = WaitForMessageBox(app.Pid(), L"Kestrix");
  EXPECT_EQ(question.Text(), L"确认需要修复注册表 ?");
  question.Press(IDYES);
  const Window status = main.WaitForChild(StaticText(L"请稍候一些时间..."));
  status.WaitForText(L"已使用vuru修复注册表！", 60s);
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kPolicySystem, L"DisableTaskMgr"), std::nullopt);
  EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, kPolicySystem, L"DisableTaskMgr"), std::nullopt);
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kAdvanced, L"Hidden"), 2u);
  EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, kAdvanced, L"ShowSuperHidden"), 0u);
  DWORD type = 0;
  const auto shellValue =
      ReadValue(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", L"Shell", &type);
  ASSERT_TRUE(shellValue.has_value());
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(shellValue->data()), shellValue->size() / 2),
            std::wstring(L"Explorer.exe \0", 14));
  // The boxes are read once, at the window's load: the repair leaves them as they were.
  EXPECT_EQ(taskManager.Send(BM_GETCHECK), BST_CHECKED);
  SaveScreenshot(ScreenshotFile(L"registry-after.png"));
  EXPECT_TRUE(FindMessageBoxes(app.Pid()).empty());
  EXPECT_EQ(app.ExitThroughTray(), 0u);
}

}  // namespace
