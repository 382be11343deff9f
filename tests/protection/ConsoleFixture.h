// The protection console on the headless backend and the fake machine, with a host
// that records what the console asks of the application.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProtectionFixture.h"
#include "platform/fake/FakePlatform.h"
#include "protection/forms/FrmTest.h"
#include "protection/forms/MosSysTray.h"
#include "protection/forms/PesanQOR.h"
#include "protection/forms/Shield.h"
#include "ui/FormSlot.h"
#include "ui/Runtime.h"
#include "ui/headless/Driver.h"
#include "ui/headless/HeadlessBackend.h"

namespace protection::testing {

// Builds a console test around a simulated machine and window system, with a host that writes down
// the console's requests instead of carrying them out. The fixture's fake processes and files feed
// the console, the driver plays the user, and the backend shows what windows, icons and menus
// result. Tests then compare the host's recorded calls. The alert and notice windows are real
// forms held in slots that the console reaches through the host. State set on the host, such as
// whether signatures count as loaded, has to be in place before the console is first fetched if
// its load is to see it.
struct RecordingConsoleHost final : ConsoleHost {
  RecordingConsoleHost(ui::Runtime& runtime, platform::fake::FakePlatform& platform)
      : signatures(platform.files(), platform.system(), "C:\\Kestrix\\Signature.ZEQGuard"),
        shield(runtime, [&runtime, &platform] { return std::make_unique<Shield>(runtime, platform); }),
        notice(runtime, [&runtime] { return std::make_unique<PesanQOR>(runtime, "https://www.kestrix.example/"); }) {}
  void ShowMainWindow() override { calls.push_back("ShowMainWindow"); }
  void ShowAbout() override { calls.push_back("ShowAbout"); }
  std::string WebsiteAddress() const override { return "https://www.kestrix.example/"; }
  void EndProgram() override { calls.push_back("EndProgram"); }
  const signatures::ModSignature& SignatureStore() override { return signatures; }
  bool SignaturesLoaded() const override { return loaded; }
  ui::FormSlot<Shield>& AlertWindow() override { return shield; }
  ui::FormSlot<PesanQOR>& NoticeWindow() override { return notice; }
  void ShowAlert() override { shield->Show(); }

  std::vector<std::string> calls;
  bool loaded = true;
  signatures::ModSignature signatures;
  ui::FormSlot<Shield> shield;
  ui::FormSlot<PesanQOR> notice;
};

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() {
    EXPECT_TRUE(platform.fakeFiles().AddFile("C:\\Kestrix\\Kestrix.exe", ProgramBytes(91)).ok());
    // Two processes are started because the console's watch pass leaves the first one out of its
    // count, so a freshly loaded console reports 1. The second becomes the current process and
    // runs from the file added just above.
    platform.fakeProcesses().Start("");
    platform.fakeProcesses().SetCurrentProcessId(platform.fakeProcesses().Start("C:\\Kestrix\\Kestrix.exe"));
  }

  /// The console as start-up leaves it: loaded, hidden, its icon in the tray.
  FrmTest& Started() {
    AddTrayIcon(console);
    return console.Get();
  }
  // The size check only records a failure and carries on; with no icon present, at(0) then throws
  // instead of handing out a bad reference.
  ui::TrayIcon& Tray() {
    EXPECT_EQ(backend.TrayIcons().size(), 1u);
    return *backend.TrayIcons().at(0);
  }
  void AddProgram(const std::string& path, unsigned seed) {
    ASSERT_TRUE(platform.fakeFiles().AddFile(path, ProgramBytes(seed)).ok()) << path;
  }
  // Fingerprints the same bytes that AddProgram writes for this seed, so a program added with an
  // equal seed matches the record. The store is loaded again after the append.
  void ListThreat(unsigned seed, const std::string& threatName) {
    const std::string bytes = ProgramBytes(seed);
    const std::string fingerprint = signatures::FingerprintOfHead(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(host.signatures.AppendSignature(threatName, "", fingerprint).ok());
    ASSERT_TRUE(host.signatures.LoadSignatures().ok());
  }
  std::vector<std::string> Counters(FrmTest& f) {
    return {f.lblCountVir.Caption(), f.lblFoundVir.Caption(), f.lblZabl.Caption(), f.lblDeleteVir.Caption()};
  }

  // Members are built in this order and destroyed in reverse: the console goes first, while the
  // host, platform and runtime its factory refers to still exist.
  ui::headless::Backend backend;
  ui::Runtime runtime{backend, "Kestrix"};
  ui::headless::Driver driver{backend};
  platform::fake::FakePlatform platform;
  RecordingConsoleHost host{runtime, platform};
  ui::FormSlot<FrmTest> console{runtime, [this] { return std::make_unique<FrmTest>(runtime, platform, host); }};
};

}  // namespace protection::testing
