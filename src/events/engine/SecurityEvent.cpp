// The event model's names, ids, severities and its form as a log entry.
#include "events/engine/SecurityEvent.h"

#include <array>
#include <cstdio>

#include "events/engine/CarriedText.h"

namespace events {
namespace {

// The name is a view, so each row must point at text that lives as long as the program, as the
// literals below do.
struct KindFacts {
  std::string_view name;
  uint32_t id;
  platform::LogSeverity severity;
};

using platform::LogSeverity;
// In EventKind's order.
constexpr std::array<KindFacts, 10> kKinds = {{
    {"found", 1000, LogSeverity::Warning},
    {"quarantined", 1001, LogSeverity::Notice},
    {"blocked", 1002, LogSeverity::Notice},
    {"ended", 1002, LogSeverity::Notice},
    {"kept", 1003, LogSeverity::Warning},
    {"failed", 1004, LogSeverity::Error},
    {"restored", 1010, LogSeverity::Notice},
    {"deleted", 1011, LogSeverity::Informational},
    {"protection-on", 1100, LogSeverity::Informational},
    {"protection-off", 1101, LogSeverity::Warning},
}};

// The enumerator's number is the row index and is not range checked. Kept is the fifth enumerator,
// number 4, and so reads the row with id 1003. A kind inserted or moved in EventKind needs its row
// at the same place, and the array size must follow.
const KindFacts& Facts(EventKind kind) { return kKinds[static_cast<size_t>(kind)]; }

// The line for people: one line whatever a name holds, as the fields carry it.
std::string OneLine(std::string_view text) { return CarryAsUtf8(text, Controls::Escape).text; }

// Action, outcome and process go into the line as they are, so they must be plain words such as
// OutcomeEvents sets. The other texts pass through OneLine first.
std::string Sentence(const SecurityEvent& event) {
  const std::string path = OneLine(event.path);
  const std::string threat = OneLine(event.threat);
  const std::string item = OneLine(event.item);
  // Carries its own leading space and brackets, as pid does, so an empty value leaves no gap or
  // "()" in the sentence.
  const std::string reason = event.reason.empty() ? std::string() : " (" + OneLine(event.reason) + ")";
  const std::string pid = event.pid ? " (pid " + std::to_string(*event.pid) + ")" : std::string();
  switch (event.kind) {
    case EventKind::Found: return "Threat " + threat + " found: " + path + pid;
    case EventKind::Quarantined: return "Threat " + threat + " quarantined as " + item + ": " + path + pid;
    case EventKind::Blocked: return "Threat " + threat + " blocked before it ran: " + path + pid;
    case EventKind::Ended: return "Threat " + threat + " ended: " + path + pid;
    case EventKind::Kept: return "Threat " + threat + " found, file kept" + reason + ": " + path + pid;
    case EventKind::Failed:
      // With action "end-and-quarantine", outcome "quarantined" and process "not-ended" this reads
      // "end-and-quarantine failed (quarantined, process not-ended)", which shows the part that
      // went wrong.
      return "Threat " + threat + " found, " + event.action + " failed (" + event.outcome +
             (event.process.empty() ? std::string() : ", process " + event.process) + ")" + reason + ": " + path + pid;
    case EventKind::Restored: return "Quarantined item " + item + " restored as " + path;
    case EventKind::Deleted: return "Quarantined item " + item + " deleted";
    case EventKind::ProtectionOn: return "Real-time protection switched on";
    case EventKind::ProtectionOff: return "Real-time protection switched off";
  }
  return {};
}

}  // namespace

std::string_view KindName(EventKind kind) { return Facts(kind).name; }
uint32_t EventId(EventKind kind) { return Facts(kind).id; }
platform::LogSeverity Severity(EventKind kind) { return Facts(kind).severity; }

std::string Rfc3339Utc(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // floor rounds down, also before 1970, where a plain cast would round towards zero. 250 ms
  // before the epoch falls on day -1 with 86,399,750 ms left, giving 1969-12-31T23:59:59.750Z and
  // no negative clock parts.
  const auto milliseconds = floor<std::chrono::milliseconds>(time);
  const auto day = floor<days>(milliseconds);
  const year_month_day date{day};
  const hh_mm_ss clock{milliseconds - day};
  // A four-digit year takes 24 characters and the terminator; the rest is room for longer years.
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return text;
}

platform::LogEntry ToLogEntry(const SecurityEvent& event) {
  platform::LogEntry entry;
  entry.eventId = EventId(event.kind);
  entry.severity = Severity(event.kind);
  entry.name = std::string(KindName(event.kind));
  entry.text = Sentence(event);
  entry.time = Rfc3339Utc(event.time);
  std::string escaped;
  // Adds one field and, when its text had to be escaped, notes the name in a comma-separated list:
  // an escaped path and item give "path,item". Fields added without it are fixed words or numbers
  // and are not listed.
  const auto carry = [&](std::string_view name, std::string_view value) {
    CarriedText carried = CarryAsUtf8(value, Controls::Escape);
    if (carried.escaped) escaped += (escaped.empty() ? "" : ",") + std::string(name);
    entry.fields.emplace_back(std::string(name), std::move(carried.text));
  };
  // Readers find fields by position, so the order below is fixed and empty values are still added;
  // leaving one out would shift all that follow.
  entry.fields.emplace_back("event", entry.name);
  entry.fields.emplace_back("event_id", std::to_string(entry.eventId));
  carry("path", event.path);
  carry("threat", event.threat);
  carry("signature", event.signature);
  carry("fingerprint", event.fingerprint);
  entry.fields.emplace_back("action", event.action);
  entry.fields.emplace_back("outcome", event.outcome);
  entry.fields.emplace_back("process", event.process);
  entry.fields.emplace_back("pid", event.pid ? std::to_string(*event.pid) : std::string());
  carry("item", event.item);
  carry("reason", event.reason);
  entry.fields.emplace_back("time", entry.time);
  // Has to come after the last carry call, because the list is copied here and later names would
  // be missing.
  entry.fields.emplace_back("escaped", escaped);
  return entry;
}

// The result is dropped on purpose: callers cannot learn from here whether the log took the event.
void WriteToLog(platform::EventLog& log, const SecurityEvent& event) { (void)log.Write(ToLogEntry(event)); }

}  // namespace events
