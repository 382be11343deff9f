// The lines kestrix-cli watch prints for the threats it deals with, and what counts as
// an action that failed (exit code 2).
#pragma once

#include <string>

#include "protection/engine/ProtectionHost.h"

namespace cli {

/// One threat as a line: "<path>: <ThreatName>", then what became of the examined
/// process (" STOPPED (pid N)"; " FOUND, NOT ENDED (pid N: reason)" when it still
/// runs; " FOUND" alone when it runs another file or none was named), the other
/// processes of the file (", N other processes running it ended" / "could not be
/// ended"), and what became of the file.
std::string ThreatLine(const protection::ThreatReport& report);

/// What became of a threat's file, as its line ends: ", quarantined as <item>" and the
/// like; nothing for a file that was left alone.
std::string FileActionText(protection::FileAction action, const quarantine::QuarantineOutcome& quarantine,
                           const std::string& keptBecause);

/// True when something the threat asked for was not done: a process of the file still
/// runs, or the file was not put into quarantine and removed (a rule keeping it, or
/// no file being left to keep, is no failure).
bool ActionFailed(const protection::ThreatReport& report);

}  // namespace cli
