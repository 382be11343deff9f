// gui-pace APP_FOLDER CLI TREE [ROUNDS] — the scan panel of APP_FOLDER\Kestrix.exe against
// the command line CLI (kestrix-cli.exe, given the same folder) on the same tree: each scan's wall time, in one run,
// page cache warm (the command line scans first, once untimed). The panel's time runs from the click on "扫描" to its
// completion box. ROUNDS (default 3) rounds each time both, one after the other; the best time of each is compared,
// since a machine shared with other work only ever makes a run slower. Folders may be Linux paths (under Wine).
// bench/run-gui-pace.sh runs it on a display. Exit code 0 with the table printed, 1 when a step failed (the message
// says which), 2 for wrong arguments.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Driver.h"
#include "KestrixApp.h"

namespace {

using namespace e2e;
using namespace kestrix_e2e;
using Clock = std::chrono::steady_clock;

std::wstring WindowsPath(const std::wstring& path) {
  return !path.empty() && path[0] == L'/' ? WindowsPathOf(Utf8(path)) : path;
}

double Seconds(Clock::duration took) { return std::chrono::duration<double>(took).count(); }

void CliScan(const std::wstring& cliProgram, const std::wstring& appFolder, const std::wstring& tree) {
  Process cli = Process::Start(cliProgram, L"--app-dir \"" + appFolder + L"\" scan \"" + tree + L"\"");
  const DWORD code = cli.WaitForExit(Millis{600000});
  if (code > 1) throw DriverError("kestrix-cli.exe scan failed with exit code " + std::to_string(code));
}

double TimedCliScan(const std::wstring& cliProgram, const std::wstring& appFolder, const std::wstring& tree) {
  const Clock::time_point start = Clock::now();
  CliScan(cliProgram, appFolder, tree);
  return Seconds(Clock::now() - start);
}

double PanelScan(const std::wstring& appFolder, const std::wstring& tree) {
  Process app = Process::Start(appFolder + L"\\Kestrix.exe");
  WaitForTopWindow(app.Pid(), kSplash, kStartTimeout).WaitForVisible(false, Millis{20000});
  PostTrayMessage(WaitForTopWindow(app.Pid(), kTray), ui::win32::kTrayCallbackMessage, WM_LBUTTONDBLCLK);
  Window main = WaitForTopWindow(app.Pid(), kMain, Millis{20000});
  Click(SkinnedButton(main, L"正在扫描", L"a1"));
  main.Child(StaticText(L"扫描中")).WaitForVisible();
  TypeText(main.Child(Match{.className = L"Edit"}), tree);
  Window scanButton = SkinnedButton(main, L"扫描", L"Command2");
  const Clock::time_point start = Clock::now();
  Click(scanButton);
  MessageBoxWindow done = WaitForMessageBox(app.Pid(), std::wstring(L"Kestrix"), Millis{600000});
  const double took = Seconds(Clock::now() - start);
  done.Press(IDOK);
  app.Terminate();
  return took;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int rounds = argc == 5 ? _wtoi(argv[4]) : 3;
  if ((argc != 4 && argc != 5) || rounds < 1) {
    std::fprintf(stderr, "usage: gui-pace APP_FOLDER CLI TREE [ROUNDS]\n");
    return 2;
  }
  try {
    const std::wstring appFolder = WindowsPath(argv[1]);
    const std::wstring cliProgram = WindowsPath(argv[2]);
    const std::wstring tree = WindowsPath(argv[3]);
    CliScan(cliProgram, appFolder, tree);
    std::printf("| scan of %s | kestrix-cli.exe scan | scan panel of Kestrix.exe | panel / command line |\n",
                Utf8(tree).c_str());
    std::printf("|---|---|---|---|\n");
    double bestCli = 0, bestPanel = 0;
    for (int round = 1; round <= rounds; ++round) {
      const double cli = TimedCliScan(cliProgram, appFolder, tree);
      const double panel = PanelScan(appFolder, tree);
      std::printf("| round %d | %.2f s | %.2f s | %.2fx |\n", round, cli, panel, panel / cli);
      std::fflush(stdout);
      bestCli = round == 1 ? cli : std::min(bestCli, cli);
      bestPanel = round == 1 ? panel : std::min(bestPanel, panel);
    }
    std::printf("| best of %d | %.2f s | %.2f s | %.2fx (target: at most 1.3x) |\n", rounds, bestCli, bestPanel,
                bestPanel / bestCli);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gui-pace: %s\n", e.what());
    return 1;
  }
}
