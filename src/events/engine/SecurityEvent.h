// What the program reports to the outside about threats and protection: one event model
// that the JSON Lines output, the Linux system log and the Windows event log all take.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/EventLog.h"

namespace events {

/// What happened.
enum class EventKind {
  /// A file matched a signature; nothing was asked of it (scan without --quarantine).
  Found,
  /// The file is in quarantine and its original is gone.
  Quarantined,
  /// A program was stopped before it ran.
  Blocked,
  /// A running program of the file was ended (its file had no name left to quarantine).
  Ended,
  /// The file was left where it is on purpose (a file of the system's own folders).
  Kept,
  /// Something asked for was not done: a program still runs, a file is still in place.
  Failed,
  /// A quarantined item was restored.
  Restored,
  /// A quarantined item was deleted.
  Deleted,
  ProtectionOn,
  ProtectionOff,
};

/// One event. Texts are as the engines give them (a Linux path may be any bytes);
/// the outputs carry them as UTF-8 (CarriedText).
struct SecurityEvent {
  EventKind kind = EventKind::Found;
  std::chrono::system_clock::time_point time = std::chrono::system_clock::now();
  /// The file concerned: the detected file, or the file an item was restored to.
  std::string path;
  std::string threat;
  /// The kind of signature that matched ("fingerprint", or "hash" for a hash entry),
  /// empty when none did.
  std::string signature;
  /// The value that matched (the fingerprint's or the digest's hex digits).
  std::string fingerprint;
  /// What was asked: "none", "quarantine", "end-and-quarantine", "end-and-keep",
  /// "block-and-quarantine", "block-and-keep",
  /// "restore", "restore-to-origin", "delete", "switch".
  std::string action;
  /// What became of it: "found", "quarantined", "copied-original-kept",
  /// "not-the-matched-file", "kept", "file-gone", "failed", "restored", "deleted", "on",
  /// "off".
  std::string outcome;
  /// For a program: what became of it ("blocked", "ended", "gone", "not-ended",
  /// "refused", "untouchable", "other-program"); empty for a file alone.
  std::string process;
  std::optional<uint32_t> pid;
  /// The quarantine item's name.
  std::string item;
  /// Why something was not done, or why a file was kept.
  std::string reason;
};

/// "found", "quarantined", "blocked", "ended", "kept", "failed", "restored", "deleted",
/// "protection-on", "protection-off".
std::string_view KindName(EventKind kind);

/// The Windows event id: 1000 found, 1001 quarantined, 1002 blocked or ended, 1003
/// kept, 1004 failed, 1010 restored, 1011 deleted, 1100 protection on, 1101 off.
uint32_t EventId(EventKind kind);

/// Failed is an error; found, kept and protection off are warnings; quarantined,
/// blocked, ended and restored are notices; deleted and protection on informational.
platform::LogSeverity Severity(EventKind kind);

/// RFC 3339 in UTC with milliseconds: "2026-05-01T09:30:00.250Z".
std::string Rfc3339Utc(std::chrono::system_clock::time_point time);

/// The event as a log entry: its kind's name, id and severity, a line of text for
/// people, and the fields in the order of the Windows message table's insertion
/// strings (%1 event … %14 escaped, see the README), texts carried as UTF-8 with their
/// control characters escaped (Controls::Escape), so that no name breaks a log's line.
platform::LogEntry ToLogEntry(const SecurityEvent& event);

/// Hands the event to the system's log; a log that does not take it is passed over
/// (the program's own windows and output say what happened).
void WriteToLog(platform::EventLog& log, const SecurityEvent& event);

}  // namespace events
