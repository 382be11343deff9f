// The 36 policy tweaks: each box's caption, tag and registry key, how the boxes are
// loaded from the registry and how they are written back.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "repair/engine/RegistryAccess.h"

namespace repair {

/// The keys the boxes live in. S2 and E2 are written to the user's hive, then to the
/// machine's, and read from the machine's.
enum class TweakGroup { S2, E2, S1, E1, D, A, W, R, F, C };

/// How a box maps to its value.
enum class TweakRule {
  Standard,     ///< ticked (or grayed) stores 1, cleared deletes; the number read is the state
  HiddenFiles,  ///< box 15: fully ticked stores 1, else 2; ticked when 1 is read
  FileExt,      ///< box 16, inverted: not cleared stores 0, cleared 1; ticked when 0 (or nothing) is read
  FullPath,     ///< box 35: fully ticked stores 1, else 0; the number read is the state
};

struct TweakEntry {
  std::string_view caption;
  /// The box's tag; trimmed of blanks it is the value name ("ShowSuperHidden " and
  /// "Hidden " carry a trailing blank, as the boxes' tags always have).
  std::string_view tag;
  TweakGroup group;
  TweakRule rule = TweakRule::Standard;
};

/// The boxes, by index. Some share a value (5 and 25, 28 to 30): written in index
/// order, the highest index decides what is stored.
extern const std::array<TweakEntry, 36> kTweaks;

/// A box's three states, with the numbers the registry stores for them.
enum class BoxState { Cleared = 0, Ticked = 1, Grayed = 2 };

/// The value name of a box: its tag without leading and trailing blanks.
std::string TweakValueName(const TweakEntry& entry);
/// The key path of a group.
std::string_view TweakKeyPath(TweakGroup group);
/// The hives a group is written to, in order (HKCU then HKLM for S2 and E2).
std::vector<Hive> TweakHives(TweakGroup group);

/// The state each box shows, by index: none where the stored number is one the box
/// refuses (it keeps the state it has). `onEach` is given each box's index and state
/// as soon as it is read.
std::vector<std::optional<BoxState>> LoadTweakStates(
    cRegistry& registry, const std::function<void(size_t, std::optional<BoxState>)>& onEach = {});

/// A ticked box stores REG_DWORD 1, a cleared one deletes the value.
StepOutcome SetTweakValue(cRegistry& registry, bool ticked, Hive hive, std::string_view path, std::string_view value);

struct TweakReport {
  int written = 0;                   ///< writes and deletes that were done or had nothing to do
  int refused = 0;                   ///< refused by the system (no administrator rights)
  int failed = 0;                    ///< failed otherwise
  std::vector<std::string> notDone;  ///< "HKLM\path\name" of each refused or failed write
};

/// Writes every box in index order (`states` holds one per box). The caller refreshes
/// the shell's icons afterwards (RefreshShellIconsLocked).
TweakReport ApplyTweaks(cRegistry& registry, std::span<const BoxState> states,
                        const std::function<void()>& afterEach = {});

/// One box and the state to write it in.
struct TweakChange {
  size_t index = 0;  ///< below kTweaks.size()
  BoxState state = BoxState::Cleared;
  friend bool operator==(const TweakChange&, const TweakChange&) = default;
};

/// True when boxes `a` and `b` (below kTweaks.size()) write one value: the same box,
/// 5 and 25, or two of 28, 29 and 30.
bool SharesValue(size_t a, size_t b);

/// The first two of `changes` that would write one value in different states, so that
/// the later would undo the earlier; none when no two disagree.
std::optional<std::pair<TweakChange, TweakChange>> FindDisagreement(std::span<const TweakChange> changes);

/// Writes only the boxes of `changes`, in their order, as ApplyTweaks writes a box; the
/// other boxes' values are left as they are. The caller refreshes the shell's icons.
TweakReport ApplyTweakChanges(cRegistry& registry, std::span<const TweakChange> changes);

}  // namespace repair
