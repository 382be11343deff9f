// kestrix-cli watch [--seconds N]: real-time protection on this machine with the
// console's engines, the full pass and then the 100 ms watch.
#include <charconv>
#include <chrono>
#include <thread>

#include "cli/Commands.h"
#include "cli/SystemFolders.h"
#include "cli/WatchLines.h"
#include "platform/Interrupt.h"
#include "protection/engine/ProcessWatch.h"
#include "protection/engine/ThreatResponse.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/ModSignature.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(100);
constexpr std::string_view kSystemFolderText = "system folder";

/// One line per threat; protection holds until an interrupt or the deadline.
class LineHost final : public protection::ProtectionHost {
 public:
  LineHost(Context& context, Clock::time_point deadline) : context_(context), deadline_(deadline) {}

  bool ProtectionOn() const override { return !platform::InterruptRequested() && Clock::now() < deadline_; }
  void PumpEvents() override {}
  void ResetLookedAt() override {}
  void CountLookedAt() override {}
  void ShowCheckedPath(std::string_view) override {}
  void ThreatFound(const protection::ThreatReport&) override {}
  void QuarantineFailed(const protection::ThreatReport&) override {}
  void FileDeleted(const protection::ThreatReport&) override {}
  void RaiseAlert() override {}
  void ShowProcessCount(size_t) override {}
  void ModuleListRebuilt(const std::vector<std::string>&) override {}
  void FullPassFailed(const base::Error& error) override {
    failed_ = true;
    context_.Err("kestrix-cli watch: " + error.text);
  }

  void ThreatHandled(const protection::ThreatReport& report) override {
    found_ = true;
    failed_ = failed_ || ActionFailed(report);
    context_.Out(ThreatLine(report));
  }

  /// As scan's: 0 nothing found, 1 found and dealt with, 2 an action failed.
  int ExitCode() const { return failed_ ? kExitError : found_ ? kExitFound : kExitOk; }

 private:
  Context& context_;
  Clock::time_point deadline_;
  bool found_ = false;
  bool failed_ = false;
};

}  // namespace

int RunWatch(Context& context, std::span<const std::string> args) {
  const Command& command = CommandNamed("watch");
  const std::vector<std::string> operands = Operands(args);
  Clock::time_point deadline = Clock::time_point::max();
  for (size_t i = 0; i < operands.size(); ++i) {
    if (operands[i] != "--seconds") return UsageError(context, command, "unexpected argument " + operands[i]);
    if (i + 1 >= operands.size()) return UsageError(context, command, "--seconds needs a value");
    const std::string& value = operands[++i];
    unsigned seconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    if (error != std::errc() || end != value.data() + value.size() || seconds > 31'536'000) {
      return UsageError(context, command, "--seconds takes a whole number of seconds, not " + value);
    }
    deadline = Clock::now() + std::chrono::seconds(seconds);
  }

  platform::Platform& platform = context.platform;
  signatures::ModSignature store(platform.files(), platform.system(), context.databasePath);
  if (auto loaded = store.LoadSignatures(); !loaded) {
    context.Err(signatures::LoadFailureText(loaded.error()));
    return kExitError;
  }

  // A damaged hash store is never used: the guard runs by fingerprint, and says so.
  signatures::HashStore hashes;
  const std::string hashPath = signatures::HashStorePathBeside(platform.files(), context.databasePath);
  const auto hashesLoaded = hashes.Load(platform.files(), hashPath);
  if (!hashesLoaded) context.Err(signatures::HashStoreFailureText(hashPath, hashesLoaded.error()));

  platform::CatchInterrupts();
  LineHost host(context, deadline);
  protection::KeepFileRule keep;
  if (platform.files().Separator() == '/') {
    keep = [](std::string_view path) {
      return IsUnderSystemFolder(path) ? std::string(kSystemFolderText) : std::string();
    };
  }
  protection::ThreatResponse response(platform, store, host, keep);
  response.UseHashes(&hashes);
  protection::ProcessWatch watch(platform, host, response);
  // As the console starts it: the names recorded, the full pass, then the ticks.
  watch.Reset();
  watch.WatchProcesses();
  watch.Check_activitiproc();
  auto next = Clock::now() + kTick;
  while (host.ProtectionOn()) {
    std::this_thread::sleep_until(std::min(next, deadline));
    if (!host.ProtectionOn()) break;
    watch.WatchProcesses();
    // Ticks that fell due during a long pass are dropped.
    next = std::max(next + kTick, Clock::now());
  }
  return hashesLoaded ? host.ExitCode() : kExitError;
}

}  // namespace cli
