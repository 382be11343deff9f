// The on-demand road through Kestrix.exe's real windows under Wine: a folder typed into
// the scan panel is scanned, the detection is quarantined from its checked row, and the
// quarantine panel restores it and logs the restore.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "Driver.h"
#include "KestrixApp.h"
#include "KestrixControlIds.h"
#include "scanner/engine/TestFiles.h"

namespace {

using namespace e2e;
using namespace kestrix_e2e;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The panel's boxes.
const std::wstring kScanDone = L"病毒扫描完成 !";
const std::wstring kQuarantined = L" 病毒已成功移动到隔离目录！ ";
const std::wstring kRestoreQuestion = L"确认要还原这个文件?";

/// A folder tree to scan, removed at the end: the test files under a Chinese-named
/// subfolder, beside a clean file of a scanned type and a file of a type never scanned.
class ScanTree {
 public:
  ScanTree() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    root_ = fs::path(temp) / (L"kestrix-e2e-scan-" + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(root_);
    fs::create_directories(root_ / L"样本");
    Write(root_ / L"readme.txt", "nothing to see here\r\n");
    Write(root_ / L"notes.doc", std::string(30000, 'x'));
    for (const scanner::TestFile& file : scanner::KestrixTestFiles()) {
      const fs::path path = root_ / L"样本" / fs::path(std::u8string(file.fileName.begin(), file.fileName.end()));
      Write(path, std::string(file.content.begin(), file.content.end()));
      samples_.push_back({path, file});
    }
  }
  ScanTree(const ScanTree&) = delete;
  ScanTree& operator=(const ScanTree&) = delete;
  ~ScanTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  struct Sample {
    fs::path path;
    scanner::TestFile file;
  };
  const fs::path& Root() const { return root_; }
  const std::vector<Sample>& Samples() const { return samples_; }
  /// Entries the walk meets: the root's three, and the test files in the subfolder.
  int ObjectCount() const { return 3 + static_cast<int>(samples_.size()); }

 private:
  static void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  fs::path root_;
  std::vector<Sample> samples_;
};

std::wstring Wide(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())).wstring(); }

/// The size column's text: bytes / 1024 to the nearest hundredth, halves up, written
/// without trailing zeros, then " KB".
std::wstring SizeText(uintmax_t bytes) {
  const uintmax_t hundredths = (bytes * 100 + 512) / 1024;
  std::wstring text = std::to_wstring(hundredths / 100);
  if (uintmax_t fraction = hundredths % 100) {
    text += L'.';
    text += static_cast<wchar_t>(L'0' + fraction / 10);
    if (fraction % 10) text += static_cast<wchar_t>(L'0' + fraction % 10);
  }
  return text + L" KB";
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A file in code page 936 read as UTF-16.
std::wstring ReadGbk(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  if (bytes.empty()) return {};
  const char* data = reinterpret_cast<const char*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  std::wstring text(static_cast<size_t>(MultiByteToWideChar(936, 0, data, size, nullptr, 0)), L'\0');
  MultiByteToWideChar(936, 0, data, size, text.data(), static_cast<int>(text.size()));
  return text;
}

std::vector<fs::path> Containers(const fs::path& quarantine) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(quarantine))
    if (entry.path().extension() == L".zeq") found.push_back(entry.path());
  return found;
}

/// Waits for the one box of `pid` with `caption`, checks its text and presses `button`.
void Answer(DWORD pid, const std::wstring& caption, const std::wstring& text, int button, Millis timeout = 10s) {
  MessageBoxWindow box = WaitForMessageBox(pid, caption, timeout);
  EXPECT_EQ(box.Text(), text) << "box \"" << Utf8(caption) << "\"";
  box.Press(button);
}

/// Opens the main window on the scan panel, types `folder` into it and clicks "扫描";
/// returns the scan button.
Window StartScan(Kestrix& app, Window& main, const fs::path& folder) {
  app.WaitForStartUp();
  main = app.OpenMainWindow();
  Click(SkinnedButton(main, L"正在扫描", L"a1"));
  main.Child(StaticText(L"扫描中")).WaitForVisible();
  TypeText(main.Child(Match{.className = L"Edit"}), folder.wstring());
  Window scanButton = SkinnedButton(main, L"扫描", L"Command2");
  Click(scanButton);
  return scanButton;
}

TEST(KestrixScanRoad, ScanQuarantineAndRestoreThroughTheWindows) {
  ScanTree tree;
  ASSERT_FALSE(tree.Samples().empty());
  StagedFolder folder;
  Kestrix app(folder);
  Window main;
  Window scanButton = StartScan(app, main, tree.Root());
  Answer(app.Pid(), L"Kestrix", kScanDone, IDOK, 60s);
  scanButton.WaitForText(L"扫描");

  ListView results(main.Child(Match{.className = L"SysListView32", .visibleOnly = true}));
  EXPECT_EQ(results.ColumnTitles(),
            (std::vector<std::wstring>{L"威胁名称", L"位置 ", L"报告", L"日期/时间", L"大小 [ 字节]"}));
  const auto rows = results.Rows();
  ASSERT_EQ(rows.size(), tree.Samples().size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(Utf8(rows[i][1]));
    const ScanTree::Sample& sample = tree.Samples()[i];
    ASSERT_EQ(rows[i].size(), 5u);
    EXPECT_EQ(rows[i][0], Wide(sample.file.threatName));
    EXPECT_EQ(rows[i][1], tree.Root().wstring() + L"\\样本\\" + sample.path.filename().wstring());
    EXPECT_EQ(rows[i][2], L"Detected");
    EXPECT_TRUE(std::regex_search(rows[i][3], std::wregex(L".+ \\d\\d:\\d\\d:\\d\\d$"))) << Utf8(rows[i][3]);
    EXPECT_EQ(rows[i][4], SizeText(sample.file.content.size()));
  }
  // The counters: rows found, objects [ folders ] met, and the totals written at the end.
  const std::wstring objects = std::to_wstring(tree.ObjectCount());
  EXPECT_TRUE(main.TryChild(StaticText(std::to_wstring(rows.size()) + L" 病毒")).has_value()) << DescribeChildren(main);
  EXPECT_TRUE(main.TryChild(StaticText(objects + L" [ 1 ]")).has_value()) << DescribeChildren(main);
  EXPECT_TRUE(main.TryChild(StaticText(objects)).has_value()) << DescribeChildren(main);
  SaveScreenshot(ScreenshotFile(L"scan-results.png"));

  // --- Quarantine the first row's file from its check mark ---
  const fs::path quarantine = folder.File(L"Quarantine");
  ASSERT_TRUE(Containers(quarantine).empty());
  results.SetChecked(0, true);
  Click(SkinnedButton(main, L"隔离", L"Abutton4"));
  Answer(app.Pid(), L"Kestrix", kQuarantined, IDOK, 30s);
  results.WaitForItemCount(static_cast<int>(rows.size()) - 1);
  const ScanTree::Sample& moved = tree.Samples()[0];
  EXPECT_FALSE(fs::exists(moved.path)) << "the quarantined file is still in place";
  const std::vector<fs::path> containers = Containers(quarantine);
  ASSERT_EQ(containers.size(), 1u);
  const std::wstring item = containers[0].filename().wstring();
  EXPECT_TRUE(item.starts_with(moved.path.stem().wstring())) << Utf8(item);

  // --- The quarantine panel lists the item and restores it ---
  Click(SkinnedButton(main, L"控制面板", L"a3"));
  Click(main.Child(StaticText(L"隔离")));
  main.Child(StaticText(L"病毒隔离")).WaitForVisible();
  ListBox items(main.Child(Match{.className = L"ListBox", .visibleOnly = true}));
  items.WaitForItemCount(1);
  EXPECT_EQ(items.ItemText(0), item);
  items.Choose(0);
  SaveScreenshot(ScreenshotFile(L"quarantine-list.png"));

  Click(SkinnedButton(main, L"还原", L"Abutton9"));
  Answer(app.Pid(), L"/警告", kRestoreQuestion, IDYES);
  items.WaitForItemCount(0);
  EXPECT_TRUE(Containers(quarantine).empty());
  const fs::path restored = quarantine / item.substr(0, item.size() - 4);
  ASSERT_TRUE(fs::exists(restored)) << Utf8(restored.wstring());
  EXPECT_EQ(ReadBytes(restored), moved.file.content) << "the restored file differs from the original";

  // The restore's log line: date, six blanks, time, six blanks, the entry.
  const std::wstring log = ReadGbk(folder.File(L"Log") / L"ZEQ_log.txt");
  EXPECT_TRUE(std::regex_search(log, std::wregex(L".+ {6}.+ {6}从隔离目录中还原  " +
                                                 std::regex_replace(item, std::wregex(L"[.]"), L"\\.") + L"\r\n")))
      << Utf8(log);

  EXPECT_EQ(app.ExitThroughTray(), 0u);
}

/// The first static text of `parent` that matches `pattern` whole, if any.
std::optional<std::wstring> StaticMatching(const Window& parent, const std::wregex& pattern) {
  for (const Window& label : parent.FindChildren(Match{.className = L"Static"})) {
    std::wstring text = label.Text();
    if (std::regex_match(text, pattern)) return text;
  }
  return std::nullopt;
}

TEST(KestrixScanRoad, ASecondClickStopsTheScanWithTwoCompletionBoxes) {
  // Enough entries that the walk is still going when the stop click arrives.
  constexpr int kFolders = 4, kFilesPerFolder = 1000;
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const fs::path root = fs::path(temp) / (L"kestrix-e2e-stop-" + std::to_wstring(GetCurrentProcessId()));
  fs::remove_all(root);
  for (int f = 0; f < kFolders; ++f) {
    const fs::path sub = root / (L"目录" + std::to_wstring(f));
    fs::create_directories(sub);
    for (int i = 0; i < kFilesPerFolder; ++i) std::ofstream(sub / (L"file" + std::to_wstring(i) + L".txt")) << i;
  }
  struct Cleanup {
    fs::path root;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(root, ignored);
    }
  } cleanup{root};
  const int total = kFolders * (kFilesPerFolder + 1);

  StagedFolder folder;
  Kestrix app(folder);
  const KestrixControlIds ids;
  Window main;
  Window scanButton = StartScan(app, main, root);
  // Read by its handle alone: a scan answers another program's messages only at its
  // pace, so looking through every label of the window would outlast the walk.
  const Window countsLabel = main.Child(Match{.controlId = ids.Of("main", "Label59")});
  const std::wregex progress(L"(\\d+) \\[ (\\d+) \\]");
  auto counts = [&]() -> std::optional<std::wstring> {
    std::wstring text = countsLabel.Text();
    if (std::regex_match(text, progress)) return text;
    return std::nullopt;
  };
  scanButton.WaitForText(L"停止");
  WaitUntil([&] { return counts().has_value(); }, 30s, "the scan to count its first entries");
  // The counts are drawn while the walk goes on, not only when it ends.
  const std::wstring firstCounts = counts().value_or(L"");
  WaitUntil([&] { return counts().value_or(firstCounts) != firstCounts; }, 30s,
            "the counts to move on from " + Utf8(firstCounts));

  // The stop click runs the handler again inside the walk: its box comes first, and
  // the first click's own box follows once the walk has unwound.
  Click(scanButton);
  Answer(app.Pid(), L"Kestrix", kScanDone, IDOK, 30s);
  Answer(app.Pid(), L"Kestrix", kScanDone, IDOK, 30s);
  scanButton.WaitForText(L"扫描");
  Pause(Millis{500});
  EXPECT_TRUE(FindMessageBoxes(app.Pid()).empty()) << "a third box came";

  std::wsmatch counted;
  const std::wstring lastProgress = StaticMatching(main, progress).value_or(L"");
  ASSERT_TRUE(std::regex_match(lastProgress, counted, progress)) << Utf8(lastProgress);
  EXPECT_LT(std::stoi(counted[1].str()), total) << "the walk met every entry: it did not stop";
  EXPECT_EQ(ListView(main.Child(Match{.className = L"SysListView32", .visibleOnly = true})).ItemCount(), 0);
  SaveScreenshot(ScreenshotFile(L"scan-stopped.png"));

  // The panel is idle again: a new scan runs to its end with one box.
  TypeText(main.Child(Match{.className = L"Edit"}), (root / L"目录0").wstring());
  Click(scanButton);
  Answer(app.Pid(), L"Kestrix", kScanDone, IDOK, 120s);
  scanButton.WaitForText(L"扫描");
  EXPECT_TRUE(StaticMatching(main, std::wregex(std::to_wstring(kFilesPerFolder) + L" \\[ 0 \\]")).has_value())
      << DescribeChildren(main);

  EXPECT_EQ(app.ExitThroughTray(), 0u);
}

}  // namespace
