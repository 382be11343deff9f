// The application on the headless backend and the fake platform, with a signature
// database of the test's choosing in its ApplicationFolder.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/About.h"
#include "app/Application.h"
#include "app/Main.h"
#include "app/Splash.h"
#include "app/StatusRegister.h"
#include "app/ZEQ.h"
#include "base/OleDate.h"
#include "platform/fake/FakePlatform.h"
#include "protection/forms/FrmTest.h"
#include "signatures/engine/ModSignature.h"
#include "ui/headless/Driver.h"
#include "ui/headless/HeadlessBackend.h"

namespace app::testing {

/// The bytes of a database file: the header's count and date, then the records.
inline std::vector<uint8_t> DatabaseBytes(int32_t count, const base::DateTime& date,
                                          const std::vector<std::string>& threatNames) {
  std::vector<uint8_t> bytes(12);
  std::memcpy(bytes.data(), &count, 4);
  const double serial = base::ToOleDate(date);
  std::memcpy(bytes.data() + 4, &serial, 8);
  for (const std::string& name : threatNames) {
    auto record = signatures::EncodeRecord({name, "", "ABCDEF", "", ""});
    EXPECT_TRUE(record.ok());
    bytes.insert(bytes.end(), record->begin(), record->end());
  }
  return bytes;
}

class AppTest : public ::testing::Test {
 protected:
  /// Puts a database with these threat names (and a header that says `count`) into
  /// the ApplicationFolder; the application reads it at Main.
  void InstallDatabase(const std::vector<std::string>& names, int32_t count = -1,
                       base::DateTime date = base::DateTime{2012, 2, 26}) {
    const auto bytes = DatabaseBytes(count < 0 ? static_cast<int32_t>(names.size()) : count, date, names);
    ASSERT_TRUE(platform.fakeFiles().AddFile("C:\\Kestrix\\Signature.ZEQGuard", {bytes.data(), bytes.size()}).ok());
  }
  /// Start-up as the program runs it, and the splash's two seconds.
  void StartUp() {
    Main(app);
    loop().Advance(2000);
  }
  ui::headless::Loop& loop() { return backend.GetLoop(); }
  ui::TrayIcon& Tray() {
    EXPECT_EQ(backend.TrayIcons().size(), 1u);
    return *backend.TrayIcons().at(0);
  }
  /// The main window opened as a user does: a double click on the tray icon.
  ZEQ& OpenMainWindow() {
    driver.Tray(Tray(), ui::TrayMouse::LeftDoubleClick);
    return *app.MainWindow().IfLoaded();
  }

  ui::headless::Backend backend;
  platform::fake::FakePlatform platform;
  Application app{backend, platform};
  ui::headless::Driver driver{backend};
};

}  // namespace app::testing
