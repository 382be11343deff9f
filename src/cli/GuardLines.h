// The texts of the Linux guard in `kestrix-cli watch`: one line per blocked file, and
// what was let go unchecked.
#pragma once

#include <chrono>
#include <string>

#include "protection/engine/BlockResponse.h"
#include "protection/engine/BlockingGuard.h"

namespace cli {

/// "<path>: <ThreatName> BLOCKED (exec by pid <n>), quarantined as <item>" and its
/// variants: "open by pid", "FOUND after its exec was let go unchecked", what became
/// of the file. A report of a file handled before gets no line of its own.
std::string BlockLine(const protection::BlockReport& report);

/// True when something the guard should have done about the file failed (it could not
/// be put into quarantine, its original could not be removed, or a program running it
/// after it was let go could not be ended).
bool BlockFailed(const protection::BlockReport& report);

/// The standard-error text of a note that is no block: a request let go unchecked and
/// why, dropped notes, a guard that stopped. `deadline` is the guard's.
std::string NoteText(const protection::GuardNote& note, std::chrono::milliseconds deadline);

}  // namespace cli
