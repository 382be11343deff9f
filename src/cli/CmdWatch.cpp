// kestrix-cli watch [--seconds N] [--path DIR]...: real-time protection on this machine
// with the console's engines: on Linux the guard that blocks listed programs before
// they run, the full pass over what runs already, and the 100 ms watch where the guard
// cannot see; elsewhere the full pass and then the 100 ms watch.
#include <charconv>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "cli/Commands.h"
#include "cli/SystemFolders.h"
#include "cli/WatchEvents.h"
#include "cli/WatchGuard.h"
#include "cli/WatchLines.h"
#include "cli/WatchedLists.h"
#include "events/engine/OutcomeEvents.h"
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
    PublishOutcome(context_, events::ThreatEvent(report), ThreatLine(report));
  }

  /// Protection switched on or off: to the system's log, and a line of its own in JSON.
  void Switched(bool on) {
    const events::SecurityEvent event = events::ProtectionEvent(on);
    context_.Report(event);
    if (context_.json) context_.OutJson(events::ToJson(event));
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
  platform::Platform& platform = context.platform;
  const bool linuxGuard = !platform::WindowsPaths(platform.files());
  Clock::time_point deadline = Clock::time_point::max();
  std::vector<std::string> guardedPaths;
  for (size_t i = 0; i < operands.size(); ++i) {
    if (operands[i] == "--path" && linuxGuard) {
      if (i + 1 >= operands.size()) return UsageError(context, command, "--path needs a folder");
      const std::string& folder = operands[++i];
      if (!platform.files().IsDirectory(folder)) return UsageError(context, command, "--path: not a folder: " + folder);
      guardedPaths.push_back(folder);
      continue;
    }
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

  signatures::ModSignature store(platform.files(), platform.system(), context.databasePath);
  if (auto loaded = store.LoadSignatures(); !loaded) {
    context.Err(signatures::LoadFailureText(loaded.error()));
    return kExitError;
  }

  // A damaged hash store is never used: the poll and the guard run by fingerprint, and
  // say so.
  WatchedLists lists(context, store);
  lists.LoadHashes();

  platform::CatchInterrupts();
  LineHost host(context, deadline);
  protection::KeepFileRule keep;
  if (linuxGuard) {
    keep = [](std::string_view path) {
      return IsUnderSystemFolder(path) ? std::string(kSystemFolderText) : std::string();
    };
  }
  protection::ThreatResponse response(platform, store, host, keep);
  response.UseHashes(lists.Hashes().get());
  protection::ProcessWatch watch(platform, host, response);
  host.Switched(true);
  // On Linux the guard comes first, so that no program starts unseen between the full
  // pass and it. The ticks go on beside it for what it cannot see: programs run from
  // memory or from a file system that cannot be guarded.
  std::optional<WatchGuard> guard;
  if (linuxGuard) {
    guard.emplace(context, store, lists.Hashes(), keep);
    if (!guard->Start(guardedPaths)) guard.reset();
  }
  // As the console starts it: the names recorded, the full pass, then the ticks.
  watch.Reset();
  watch.WatchProcesses();
  watch.Check_activitiproc();
  auto next = Clock::now() + kTick;
  while (host.ProtectionOn()) {
    const Clock::time_point until = std::min(next, deadline);
    if (guard) {
      guard->Serve(until);
    } else {
      std::this_thread::sleep_until(until);
    }
    if (!host.ProtectionOn()) break;
    // An import or a new database is watched for within a second, by both.
    if (const WatchedLists::Change change = lists.ReloadIfChanged(); change.Any()) {
      response.UseHashes(lists.Hashes().get());
      if (guard) guard->Relist(change.listed, lists.Hashes());
    }
    if (Clock::now() < next) continue;
    watch.WatchProcesses();
    // Ticks that fell due during a long pass are dropped.
    next = std::max(next + kTick, Clock::now());
  }
  host.Switched(false);
  if (guard) guard->Finish();
  // Without its hash store the watch looked by fingerprint only: it is not complete.
  if (lists.Incomplete()) return kExitError;
  if (!guard) return host.ExitCode();
  // As scan's: an action that failed anywhere is 2, then a threat found anywhere 1.
  const int poll = host.ExitCode();
  if (poll == kExitError || guard->Failed()) return kExitError;
  return poll == kExitFound || guard->Found() ? kExitFound : kExitOk;
}

}  // namespace cli
