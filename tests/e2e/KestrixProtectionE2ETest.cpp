// Real-time protection through Kestrix.exe's real windows under Wine: a listed program
// started while protection is on is ended, its file is kept in quarantine and removed,
// the alert "主动防御提醒" names it and the console counts it; with protection switched
// off the warning notice comes up and a listed program started then keeps running.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Driver.h"
#include "KestrixApp.h"
#include "KestrixControlIds.h"
#include "platform/Platform.h"
#include "quarantine/engine/ClsHuffman.h"
#include "signatures/engine/Fingerprint.h"
#include "signatures/engine/ModSignature.h"

#include <tlhelp32.h>

namespace {

using namespace e2e;
using namespace kestrix_e2e;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::wstring kAlertCaption = L"主动防御提醒";
const std::wstring kConsoleCaption = L"主动防御";
constexpr char kThreatName[] = "Kx.Guard.E2E";

std::string Utf8Path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// The guard program with its stamp area filled with random bytes (a program no other
/// file of the machine shares a fingerprint with), listed in the staged database, and
/// a folder of its own for copies that the protection may remove.
class ListedProgram {
 public:
  explicit ListedProgram(const StagedFolder& folder) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    folder_ = fs::path(temp) / (L"kestrix-e2e-guard-" + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    bytes_ = ReadBytes(fs::path(WindowsPathOf(E2E_GUARD_PROGRAM)));
    const std::string stampMark = "KX-GUARD-STAMP-1";
    const auto stamp = std::search(bytes_.begin(), bytes_.end(), stampMark.begin(), stampMark.end());
    // The fingerprint samples the first 23,000 bytes; the area must reach into them.
    if (stamp == bytes_.end() || stamp - bytes_.begin() > 15000) throw DriverError("the guard program has no stamp");
    std::random_device random;
    const auto areaEnd = std::min(bytes_.end(), stamp + 16 + 8000);
    for (auto byte = stamp + 16; byte < areaEnd; ++byte) *byte = static_cast<uint8_t>(random());
    auto platform = platform::CreateNativePlatform();
    signatures::ModSignature store(platform->files(), platform->system(), Utf8Path(folder.File(L"Signature.ZEQGuard")));
    auto added = store.AppendSignature(kThreatName, "", signatures::FingerprintOfHead(bytes_));
    if (!added) throw DriverError("cannot list the guard program: " + added.error().text);
  }
  ListedProgram(const ListedProgram&) = delete;
  ListedProgram& operator=(const ListedProgram&) = delete;
  ~ListedProgram() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  /// Writes a copy called `name` and returns its path.
  fs::path Copy(const std::wstring& name) const {
    const fs::path path = folder_ / name;
    WriteBytes(path, bytes_);
    return path;
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  fs::path folder_;
  std::vector<uint8_t> bytes_;
};

/// The processes Wine lists now.
size_t RunningProcesses() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) throw DriverError("no process snapshot: " + LastErrorText());
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  size_t count = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) ++count;
  CloseHandle(snapshot);
  return count;
}

/// The console's labels and buttons, found by their names in the program's forms.
class Console {
 public:
  Console(DWORD pid, const KestrixControlIds& ids)
      : window_(WaitForTopWindow(pid, Match{.className = kWindowClass, .text = kConsoleCaption, .visibleOnly = true},
                                 Millis{20000})),
        ids_(ids) {}

  Window Control(std::string_view name) const { return window_.Child(Match{.controlId = ids_.Of("console", name)}); }
  std::wstring Text(std::string_view name) const { return Control(name).Text(); }
  long long Number(std::string_view name) const { return std::stoll(Text(name)); }

 private:
  Window window_;
  const KestrixControlIds& ids_;
};

/// The mean of each colour channel over a rectangle of a picture.
struct MeanColour {
  double red = 0, green = 0, blue = 0;
};
MeanColour MeanOf(const Image& image, RECT area) {
  MeanColour mean;
  double count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const uint32_t p = image.At(x, y);
      mean.red += (p >> 16) & 0xFF;
      mean.green += (p >> 8) & 0xFF;
      mean.blue += p & 0xFF;
      ++count;
    }
  }
  if (count > 0) mean = {mean.red / count, mean.green / count, mean.blue / count};
  return mean;
}

/// Waits until a window that slides has come to rest and returns where it is.
RECT WaitUntilAtRest(const Window& window) {
  RECT last = window.ScreenRect();
  int still = 0;
  WaitUntil(
      [&] {
        const RECT now = window.ScreenRect();
        still = (now.top == last.top && now.left == last.left) ? still + 1 : 0;
        last = now;
        return still >= 5;
      },
      Millis{10000}, "the notice to come to rest");
  return last;
}

TEST(KestrixProtection, AListedProgramIsStoppedWhileProtectionIsOnAndLeftAloneOnceItIsOff) {
  const KestrixControlIds ids;
  StagedFolder folder;
  ListedProgram listed(folder);
  Kestrix app(folder);
  app.WaitForStartUp();
  const Window main = app.OpenMainWindow();
  Click(main.Child(Match{.controlId = ids.Of("main", "Label10")}));
  const Console console(app.Pid(), ids);
  for (const char* counter : {"lblFoundVir", "lblZabl", "lblCleanedVir", "lblDeleteVir"}) {
    EXPECT_EQ(console.Text(counter), L"0") << counter;
  }
  EXPECT_EQ(console.Text("lblMonme"), L"防御已激活!");
  // The full pass counted every process once and each it checked once more.
  const long long lookedAt = console.Number("lblCountVir");
  EXPECT_GE(lookedAt, 2);

  // Protection on: the listed program is ended, quarantined and removed.
  const fs::path threatPath = listed.Copy(L"kxguard.exe");
  Process threat = Process::Start(threatPath.wstring());
  const Window alert = WaitForTopWindow(
      app.Pid(), Match{.className = kWindowClass, .text = kAlertCaption, .visibleOnly = true}, Millis{20000});
  EXPECT_EQ(threat.WaitForExit(Millis{10000}), 0u);
  console.Control("lblDeleteVir").WaitForText(L"1", Millis{10000});
  EXPECT_EQ(console.Text("lblFoundVir"), L"1");
  EXPECT_EQ(console.Text("lblZabl"), L"1");
  EXPECT_EQ(console.Text("lblCleanedVir"), L"0");
  // The watch checked the new program's file once.
  EXPECT_EQ(console.Number("lblCountVir"), lookedAt + 1);
  EXPECT_TRUE(alert.TryChild(StaticText(threatPath.wstring())).has_value()) << DescribeChildren(alert);
  EXPECT_TRUE(alert.TryChild(StaticText(L" CLEANED VIRUSES + QUARANTINE FILE ")).has_value())
      << DescribeChildren(alert);
  EXPECT_TRUE(alert.TryChild(StaticText(L"1")).has_value()) << DescribeChildren(alert);
  const Window threatName = alert.Child(Match{.className = L"Edit"});
  EXPECT_EQ(threatName.Text(), L"\r\nKx.Guard.E2E");
  // The name stands on the alert like the texts beside it, without a box's edge.
  EXPECT_EQ(GetWindowLongPtrW(threatName.Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_EQ(GetWindowLongPtrW(threatName.Handle(), GWL_STYLE) & (WS_BORDER | WS_VSCROLL), 0);
  SaveScreenshot(ScreenshotFile(L"protection-alert.png"));

  EXPECT_FALSE(fs::exists(threatPath));
  const fs::path container = folder.File(L"Quarantine") / L"kxguard.exe.exe.zeq";
  ASSERT_TRUE(fs::exists(container));
  std::vector<uint8_t> decoded = ReadBytes(container);
  quarantine::ClsHuffman huffman;
  ASSERT_TRUE(huffman.DecodeByte(decoded, decoded.size()).ok());
  EXPECT_TRUE(decoded == listed.Bytes()) << "the container does not decode to the program's bytes";

  // The watch counts the processes of its latest pass but the first.
  WaitUntil([&] { return console.Text("lblProcRun") == std::to_wstring(RunningProcesses() - 1); }, Millis{5000},
            "the console to count the running processes");

  // "清除" hides the alert; the console stays. Its database rows say nothing: the
  // database's figures are the signature panel's.
  Click(SkinnedButton(alert, L"清除", L"Abutton1"));
  alert.WaitForVisible(false, Millis{5000});
  EXPECT_EQ(console.Text("Label34"), L"");
  EXPECT_EQ(console.Text("Label32"), L"");
  Pause(Millis{500});
  SaveScreenshot(ScreenshotFile(L"protection-console.png"));

  // The notice of switching on is sent away first: switching off brings a new one.
  const Window onNotice =
      WaitForTopWindow(app.Pid(), Match{.className = kWindowClass, .text = L"PesanQOR", .visibleOnly = true});
  Click(SkinnedButton(onNotice, L"隐藏", L"Abutton1"));
  onNotice.WaitForVisible(false, Millis{20000});

  // Protection off: the warning notice, and a listed program keeps running.
  Click(console.Control("Command4"));
  console.Control("lblMonme").WaitForText(L"主动防御未激活");
  EXPECT_EQ(console.Control("Command4").Text(), L"Start RTP");
  const Window notice =
      WaitForTopWindow(app.Pid(), Match{.className = kWindowClass, .text = L"PesanQOR", .visibleOnly = true});
  notice.WaitForChild(StaticText(L"警告 !!"));
  EXPECT_TRUE(notice.TryChild(StaticText(L"主动防御未激活. 您的计算机正处于危险之中! ")).has_value())
      << DescribeChildren(notice);
  const RECT rest = WaitUntilAtRest(notice);
  EXPECT_LE(rest.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(rest.right, GetSystemMetrics(SM_CXSCREEN));
  // Nothing covers it while it is read.
  EXPECT_NE(GetWindowLongPtrW(notice.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  SaveScreenshot(ScreenshotFile(L"protection-off-notice.png"));
  // The shield in its top left corner is the red warning one, neither the blue one of
  // protection on nor a grey square.
  const MeanColour shield = MeanOf(CaptureWindow(notice), RECT{14, 14, 38, 38});
  EXPECT_GT(shield.red, shield.blue + 50) << shield.red << " " << shield.green << " " << shield.blue;
  EXPECT_GT(shield.red, shield.green + 30) << shield.red << " " << shield.green << " " << shield.blue;

  const fs::path laterPath = listed.Copy(L"kxguard-later.exe");
  Process later = Process::Start(laterPath.wstring());
  Pause(Millis{2000});
  EXPECT_TRUE(later.IsRunning());
  EXPECT_TRUE(fs::exists(laterPath));
  EXPECT_EQ(console.Text("lblFoundVir"), L"1");
  EXPECT_EQ(TopWindows(app.Pid(), Match{.text = kAlertCaption, .visibleOnly = true}).size(), 0u);
  later.Terminate();

  EXPECT_EQ(app.ExitThroughTray(), 0u);
}

}  // namespace
