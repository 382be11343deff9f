// How `kestrix-cli watch` gives out what it did about a threat, the poll's and the
// guard's alike: one event to the system's log, and either its JSON object or the line.
#pragma once

#include <string>

#include "cli/Cli.h"
#include "events/engine/SecurityEvent.h"

namespace cli {

/// Sends `event` to the system's log (unless --no-syslog) and prints it as a JSON object
/// under --json, otherwise `line`.
void PublishOutcome(const Context& context, const events::SecurityEvent& event, const std::string& line);

}  // namespace cli
