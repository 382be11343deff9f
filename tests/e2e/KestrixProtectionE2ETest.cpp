// Real-time protection through Kestrix.exe's real windows under Wine: a listed program
// started while protection is on is ended, its file is kept in quarantine and removed,
// and the alert "主动防御提醒" names it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Driver.h"
#include "KestrixApp.h"
#include "platform/Platform.h"
#include "signatures/engine/Fingerprint.h"
#include "signatures/engine/ModSignature.h"

namespace {

using namespace e2e;
using namespace kestrix_e2e;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::wstring kAlertCaption = L"主动防御提醒";
constexpr char kThreatName[] = "Kx.Guard.E2E";

std::string Utf8Path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

/// The guard program copied to a folder of its own (the protection removes it from
/// there), its fingerprint listed in the staged database.
class ListedProgram {
 public:
  explicit ListedProgram(const StagedFolder& folder) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    folder_ = fs::path(temp) / (L"kestrix-e2e-guard-" + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = folder_ / L"kxguard.exe";
    fs::copy_file(fs::path(WindowsPathOf(E2E_GUARD_PROGRAM)), path_);
    std::ifstream in(path_, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto platform = platform::CreateNativePlatform();
    signatures::ModSignature store(platform->files(), platform->system(), Utf8Path(folder.File(L"Signature.ZEQGuard")));
    auto added = store.AppendSignature(kThreatName, "", signatures::FingerprintOfHead(bytes));
    if (!added) throw DriverError("cannot list the guard program: " + added.error().text);
  }
  ListedProgram(const ListedProgram&) = delete;
  ListedProgram& operator=(const ListedProgram&) = delete;
  ~ListedProgram() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path folder_;
  fs::path path_;
};

TEST(KestrixProtection, AListedProgramStartedWhileProtectionIsOnIsStoppedAndQuarantined) {
  StagedFolder folder;
  ListedProgram listed(folder);
  Kestrix app(folder);
  app.WaitForStartUp();

  Process threat = Process::Start(listed.Path().wstring());
  Window alert = WaitForTopWindow(
      app.Pid(), Match{.className = kWindowClass, .text = kAlertCaption, .visibleOnly = true}, Millis{20000});
  SaveScreenshot(ScreenshotFile(L"protection-alert.png"));
  EXPECT_EQ(threat.WaitForExit(Millis{10000}), 0u);
  // The alert names the file and the threat.
  EXPECT_TRUE(alert.TryChild(StaticText(listed.Path().wstring())).has_value()) << DescribeChildren(alert);
  EXPECT_TRUE(alert.TryChild(StaticText(L" CLEANED VIRUSES + QUARANTINE FILE ")).has_value());
  EXPECT_EQ(alert.Child(Match{.className = L"Edit"}).Text(), L"\r\nKx.Guard.E2E");

  const fs::path container = folder.File(L"Quarantine") / L"kxguard.exe.exe.zeq";
  for (int i = 0; i < 100 && fs::exists(listed.Path()); ++i) Pause(Millis{100});
  EXPECT_TRUE(fs::exists(container));
  EXPECT_FALSE(fs::exists(listed.Path()));
  EXPECT_EQ(app.ExitThroughTray(), 0u);
}

}  // namespace
