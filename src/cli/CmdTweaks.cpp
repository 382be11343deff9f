// kestrix-cli tweaks list | tweaks set INDEX=STATE...: the 36 policy boxes as the
// registry panel loads them, and writing the boxes named as its "应用" writes a box.
#include <charconv>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "repair/engine/ModRegistry.h"
#include "repair/engine/PolicyTweaks.h"

namespace cli {
namespace {

// The boxes as loaded; a box that refuses the stored number keeps its first state, cleared.
std::vector<repair::BoxState> LoadedStates(repair::cRegistry& registry) {
  std::vector<repair::BoxState> states;
  for (const auto& state : repair::LoadTweakStates(registry))
    states.push_back(state.value_or(repair::BoxState::Cleared));
  return states;
}

std::optional<int> SmallNumber(std::string_view text, int max) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < 0 || number > max) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

int RunTweaks(Context& context, std::span<const std::string> arguments) {
  const Command& command = CommandNamed("tweaks");
  const std::vector<std::string> args = Operands(arguments);
  const std::string mode = args.empty() ? std::string() : args[0];
  if (mode != "list" && mode != "set") return UsageError(context, command, "list or set expected");
  if (mode == "list" && args.size() != 1) return UsageError(context, command, "list takes no arguments");
  if (mode == "set" && args.size() < 2) return UsageError(context, command, "set needs INDEX=STATE");

  // Every change is checked before anything is written.
  std::vector<repair::TweakChange> changes;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& change = args[i];
    const size_t equals = change.find('=');
    const auto index =
        SmallNumber(std::string_view(change).substr(0, equals), static_cast<int>(repair::kTweaks.size()) - 1);
    const auto state = equals == std::string::npos ? std::nullopt : SmallNumber(change.substr(equals + 1), 2);
    if (!index || !state) return UsageError(context, command, "bad change " + change + " (INDEX 0-35, STATE 0-2)");
    changes.push_back({static_cast<size_t>(*index), static_cast<repair::BoxState>(*state)});
  }
  // Boxes 5 and 25 (and 28 to 30) are one value: given different states, whichever is
  // written last would undo the other.
  if (const auto disagreement = repair::FindDisagreement(changes)) {
    const auto text = [](const repair::TweakChange& change) {
      return std::to_string(change.index) + "=" + std::to_string(static_cast<int>(change.state));
    };
    const auto& [first, second] = *disagreement;
    return UsageError(context, command,
                      text(first) + " and " + text(second) + " set the same value " +
                          repair::TweakValueName(repair::kTweaks[first.index]) +
                          " to different states; nothing was written");
  }

  platform::Platform& platform = context.platform;
  if (!platform.registry().HoldsSystemSettings()) {
    context.Err("kestrix-cli tweaks: the policy tweaks are available on Windows only");
    return kExitError;
  }
  repair::cRegistry registry(platform.registry());
  if (mode == "list") {
    const std::vector<repair::BoxState> states = LoadedStates(registry);
    for (size_t i = 0; i < repair::kTweaks.size(); ++i) {
      const repair::TweakEntry& entry = repair::kTweaks[i];
      context.OutCells({std::to_string(i), repair::TweakValueName(entry), std::string(entry.caption),
                        std::to_string(static_cast<int>(states[i]))});
    }
    return kExitOk;
  }
  // Only the boxes named: writing all 36 would let a box that was not named but shares
  // a value with one that was (5 and 25) write it back.
  const repair::TweakReport report = repair::ApplyTweakChanges(registry, changes);
  (void)repair::RefreshShellIconsLocked(platform);
  context.Out("applied: " + std::to_string(report.written) + " writes, refused: " + std::to_string(report.refused));
  for (const std::string& value : report.notDone) context.Out("refused: " + value);
  if (report.failed > 0) return kExitError;
  return report.refused > 0 ? kExitFound : kExitOk;
}

}  // namespace cli
