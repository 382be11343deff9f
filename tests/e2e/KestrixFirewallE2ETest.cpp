// The firewall window of Kestrix.exe under Wine, fed a prepared listing (Wine's
// netstat prints no owners) that names a running program of ours: the list fills,
// "扫描监视" with a rule for that program raises the alert, and "阻隔" ends the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Driver.h"
#include "KestrixApp.h"
#include "signatures/engine/Fingerprint.h"

namespace {

using namespace e2e;
using namespace kestrix_e2e;

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string FingerprintOf(const std::vector<uint8_t>& bytes) {
  return signatures::FingerprintOfHead(
      std::span<const uint8_t>(bytes.data(), std::min(bytes.size(), signatures::kFingerprintSpan)));
}

// The rule file can only be given a key of the same length as one it holds, in place:
// eight characters. A fingerprint has fewer when its CRC has leading zeros, so the
// owner program's copy gets a fingerprint of eight by a byte that no loader reads: a
// sampled byte in a section header's PointerToLinenumbers, which images leave unused.
std::string MakeOwnerWithEightCharacterFingerprint(std::vector<uint8_t>& exe) {
  const uint32_t pe = exe[0x3C] | exe[0x3D] << 8 | exe[0x3E] << 16 | static_cast<uint32_t>(exe[0x3F]) << 24;
  const uint32_t sections = exe[pe + 6] | exe[pe + 7] << 8;
  const uint32_t table = pe + 24 + (exe[pe + 20] | exe[pe + 21] << 8);
  std::optional<size_t> spare;
  for (uint32_t position : signatures::kSamplePositions) {
    const size_t at = position - 1;
    if (at >= table && at < table + 40 * sections && (at - table) % 40 >= 28 && (at - table) % 40 < 32) spare = at;
  }
  if (!spare) throw DriverError("no sampled byte of the owner program lies in an unused header field");
  for (int value = 0; value < 256; ++value) {
    exe[*spare] = static_cast<uint8_t>(value);
    const std::string key = FingerprintOf(exe);
    if (key.size() == 8) return key;
  }
  throw DriverError("no eight-character fingerprint for the owner program");
}

// The shipped Datnet.mdb has no rows: the test's rule file is the fixture whose rows
// hold "ABCDEF12" in UTF-16 (twice, a duplicate rule); both become `key`.
void ListInRuleFile(const std::filesystem::path& mdb, const std::string& key) {
  std::vector<uint8_t> bytes = ReadBytes(WindowsPathOf(KESTRIX_RULES_FIXTURE));
  if (bytes.empty()) throw DriverError("the rule fixture " KESTRIX_RULES_FIXTURE " cannot be read");
  const std::string old = "ABCDEF12";
  int replaced = 0;
  for (size_t i = 0; i + 16 <= bytes.size(); ++i) {
    bool match = true;
    for (size_t c = 0; c < 8 && match; ++c) match = bytes[i + 2 * c] == old[c] && bytes[i + 2 * c + 1] == 0;
    if (!match) continue;
    for (size_t c = 0; c < 8; ++c) bytes[i + 2 * c] = static_cast<uint8_t>(key[c]);
    ++replaced;
  }
  if (replaced == 0) throw DriverError("the rule fixture holds no ABCDEF12 rule");
  WriteBytes(mdb, bytes);
}

std::string ListingLine(const std::string& local, const std::string& remote, const std::string& state, DWORD pid) {
  return "  TCP    " + local + "    " + remote + "    " + state + "    " + std::to_string(pid) + "\r\n";
}

class FirewallE2E : public ::testing::Test {
 protected:
  FirewallE2E() {
    const std::filesystem::path printer =
        std::filesystem::path(BuildFolder()) / L"tests" / L"platform" / L"print-listing.exe";
    std::filesystem::copy_file(printer, folder_.File(L"print-listing.exe"));
    std::vector<uint8_t> owner = ReadBytes(printer);
    ownerKey_ = MakeOwnerWithEightCharacterFingerprint(owner);
    WriteBytes(folder_.File(L"owner.exe"), owner);
    ListInRuleFile(folder_.File(L"Datnet.mdb"), ownerKey_);
    // The owner prints its own (empty) listing and waits until it is ended.
    owner_ = Process::Start(folder_.File(L"owner.exe").wstring(), L"nothing.txt --hang");
  }

  /// Kestrix started with the prepared listing, its firewall window open.
  Window OpenFirewall(const std::string& listing) {
    WriteBytes(folder_.File(L"listing.txt"), std::vector<uint8_t>(listing.begin(), listing.end()));
    app_.emplace(folder_, L"--listing \"" + folder_.File(L"print-listing.exe").wstring() + L"\"");
    app_->WaitForStartUp();
    Window main = app_->OpenMainWindow();
    Click(main.Child(StaticText(L"防火墙")));
    return WaitFor<Window>(
        [&]() -> std::optional<Window> {
          for (const Window& w :
               TopWindows(app_->Pid(), Match{.className = kWindowClass, .text = L"防火墙", .visibleOnly = true}))
            if (w.TryChild(Match{.className = L"SysListView32"})) return w;
          return std::nullopt;
        },
        kStartTimeout, "the firewall window");
  }

  StagedFolder folder_;
  std::string ownerKey_;
  Process owner_;
  std::optional<Kestrix> app_;
};

TEST_F(FirewallE2E, ListFillsFromTheListingScanAlertsAndBlockEndsTheProgram) {
  const std::string listing = "\r\nActive Connections\r\n\r\n  Proto  Local Address  Foreign Address  State  PID\r\n" +
                              ListingLine("10.0.0.5:1040", "10.0.0.9:http", "ESTABLISHED", owner_.Pid()) +
                              ListingLine("10.0.0.5:1041", "10.0.0.9:443", "ESTABLISHED", owner_.Pid());
  Window firewall = OpenFirewall(listing);
  ListView list(firewall.Child(Match{.className = L"SysListView32"}));
  // The first fill comes from the timer's first tick.
  WaitUntil([&] { return list.ItemCount() == 2; }, Millis{15000}, "the connection list to fill");
  EXPECT_EQ(list.Row(0), (std::vector<std::wstring>{L"owner.exe", L"流出", L"1040", L"10.0.0.9", L"80 (Http)",
                                                    L"ESTABLISHED", folder_.File(L"owner.exe").wstring()}));
  SaveScreenshot(ScreenshotFile(L"firewall-window.png"));

  Click(SkinnedButton(firewall, L"扫描监视", L"Abutton1"));
  Window alert = WaitFor<Window>(
      [&]() -> std::optional<Window> {
        for (const Window& w :
             TopWindows(app_->Pid(), Match{.className = kWindowClass, .text = L"防火墙", .visibleOnly = true}))
          if (w.TryChild(StaticText(L"防火墙监测"))) return w;
        return std::nullopt;
      },
      Millis{15000}, "the connection alert",
      [&] {
        std::string boxes;
        for (const auto& box : FindMessageBoxes(app_->Pid())) boxes += " box: " + Utf8(box.Text());
        return boxes;
      });
  // The alert shows at the first of the program's two connections; once the scan is
  // through it holds the later one: its local port and the owner's id.
  WaitUntil([&] { return alert.TryChild(StaticText(L"1041")).has_value(); }, Millis{15000},
            "the alert to show the later connection", [&] { return DescribeChildren(alert); });
  EXPECT_TRUE(alert.TryChild(StaticText(std::to_wstring(owner_.Pid()))).has_value()) << DescribeChildren(alert);
  EXPECT_TRUE(FindMessageBoxes(app_->Pid()).empty());
  SaveScreenshot(ScreenshotFile(L"firewall-alert.png"));

  Click(SkinnedButton(alert, L"阻隔", L"Abutton2"));
  owner_.WaitForExit(Millis{15000});
  EXPECT_FALSE(owner_.IsRunning());
  WaitUntil([&] { return !alert.IsVisible(); }, Millis{10000}, "the alert to go");
  EXPECT_EQ(app_->ExitThroughTray(), 0u);
}

}  // namespace
