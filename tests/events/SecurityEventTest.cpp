// The event's names, ids and severities, its JSON object and its log entry.
#include "events/engine/SecurityEvent.h"

#include <gtest/gtest.h>

#include "events/engine/CarriedText.h"
#include "events/engine/EventJson.h"

namespace events {
namespace {

using namespace std::chrono;
using platform::LogSeverity;

// Sample event shared by the tests below. Process, pid and reason are left unset on purpose, to
// show how each output form treats missing values.
SecurityEvent Quarantined() {
  SecurityEvent event;
  event.kind = EventKind::Quarantined;
  event.time = sys_days{2026y / May / 1} + 9h + 30min + 250ms;
  // The byte FF cannot occur in UTF-8, so it alone makes the path travel escaped in JSON. The line
  // break and the escape character are valid UTF-8 and are escaped for the log entry, not by the
  // carried form in JSON.
  event.path = "/tmp/a\n\"b\"\x1B\xFF";
  event.threat = "Kestrix.TestFile.A";
  event.signature = "fingerprint";
  event.fingerprint = "5A3C2B1";
  event.action = "quarantine";
  event.outcome = "quarantined";
  event.item = "a.zeq";
  return event;
}

// Ids are not unique per kind: Blocked and Ended share 1002 and differ by name. Severity does not
// follow the id's order either, so each of the three is checked on its own.
TEST(SecurityEventTest, EachKindHasItsNameIdAndSeverity) {
  const struct {
    EventKind kind;
    std::string_view name;
    uint32_t id;
    LogSeverity severity;
  } cases[] = {
      {EventKind::Found, "found", 1000, LogSeverity::Warning},
      {EventKind::Quarantined, "quarantined", 1001, LogSeverity::Notice},
      {EventKind::Blocked, "blocked", 1002, LogSeverity::Notice},
      {EventKind::Ended, "ended", 1002, LogSeverity::Notice},
      {EventKind::Kept, "kept", 1003, LogSeverity::Warning},
      {EventKind::Failed, "failed", 1004, LogSeverity::Error},
      {EventKind::Restored, "restored", 1010, LogSeverity::Notice},
      {EventKind::Deleted, "deleted", 1011, LogSeverity::Informational},
      {EventKind::ProtectionOn, "protection-on", 1100, LogSeverity::Informational},
      {EventKind::ProtectionOff, "protection-off", 1101, LogSeverity::Warning},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KindName(c.kind), c.name);
    EXPECT_EQ(EventId(c.kind), c.id) << c.name;
    EXPECT_EQ(Severity(c.kind), c.severity) << c.name;
  }
}

// The milliseconds are written even when zero: the leap day, given as a bare date, ends in
// "00:00:00.000Z". The second time, one millisecond before the new year, would show any rounding
// up.
TEST(SecurityEventTest, TimeIsRfc3339InUtcWithMilliseconds) {
  EXPECT_EQ(Rfc3339Utc(sys_days{2026y / May / 1} + 9h + 30min + 250ms), "2026-05-01T09:30:00.250Z");
  EXPECT_EQ(Rfc3339Utc(sys_days{1999y / December / 31} + 23h + 59min + 59s + 999ms), "1999-12-31T23:59:59.999Z");
  EXPECT_EQ(Rfc3339Utc(sys_days{2024y / February / 29}), "2024-02-29T00:00:00.000Z");
}

// The object parses back as JSON with every field, and the path with its line break,
// quotes, escape character and stray byte comes back byte for byte.
TEST(SecurityEventTest, JsonObjectParsesBackFieldByField) {
  const std::string line = JsonLine(ToJson(Quarantined()));
  // One event must stay on one line, so the line break in the path has to be quoted by the JSON
  // writer.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const nlohmann::json object = nlohmann::json::parse(line);
  EXPECT_EQ(object["event"], "quarantined");
  EXPECT_EQ(object["event_id"], 1001);
  EXPECT_EQ(object["time"], "2026-05-01T09:30:00.250Z");
  EXPECT_EQ(object["threat"], "Kestrix.TestFile.A");
  EXPECT_EQ(object["signature"], "fingerprint");
  EXPECT_EQ(object["fingerprint"], "5A3C2B1");
  EXPECT_EQ(object["action"], "quarantine");
  EXPECT_EQ(object["outcome"], "quarantined");
  EXPECT_EQ(object["item"], "a.zeq");
  // JSON leaves out fields without a value, where the log entry below keeps them as empty strings.
  EXPECT_FALSE(object.contains("pid"));
  EXPECT_FALSE(object.contains("reason"));
  // Names the fields that were escaped, so a reader knows which values to unescape. Unescaping a
  // plain value such as "C:\Temp" would be refused.
  EXPECT_EQ(object["escaped"], nlohmann::json::array({"path"}));
  // Two layers come off here: the JSON parser gives back the line break, the quotes and the escape
  // character, then UnescapeCarried turns the four characters "\xFF" into the one byte.
  EXPECT_EQ(UnescapeCarried(object["path"].get<std::string>()), "/tmp/a\n\"b\"\x1B\xFF");
}

TEST(SecurityEventTest, APidIsANumberAndAValidPathIsNotEscaped) {
  SecurityEvent event = Quarantined();
  event.path = "/tmp/中文";
  event.pid = 4242;
  const nlohmann::json object = nlohmann::json::parse(JsonLine(ToJson(event)));
  // Compared with a number, so a pid written as the string "4242" would not pass.
  EXPECT_EQ(object["pid"], 4242);
  EXPECT_EQ(object["path"], "/tmp/中文");
  EXPECT_FALSE(object.contains("escaped"));
}

// The log entry's fields are the Windows message table's insertion strings: the same
// names in the same order for every event, empty where the event has no value.
TEST(SecurityEventTest, LogEntryHasEveryFieldInTheInsertionStringOrder) {
  const platform::LogEntry entry = ToLogEntry(Quarantined());
  EXPECT_EQ(entry.eventId, 1001u);
  EXPECT_EQ(entry.severity, LogSeverity::Notice);
  EXPECT_EQ(entry.name, "quarantined");
  EXPECT_EQ(entry.time, "2026-05-01T09:30:00.250Z");
  // Insertion strings are found by position, so a field moved, dropped or added in the middle
  // would put values into the wrong places of the message texts. The vector comparison checks the
  // order along with names and values.
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"event", "quarantined"},
      {"event_id", "1001"},
      {"path", "/tmp/a\\x0A\"b\"\\x1B\\xFF"},
      {"threat", "Kestrix.TestFile.A"},
      {"signature", "fingerprint"},
      {"fingerprint", "5A3C2B1"},
      {"action", "quarantine"},
      {"outcome", "quarantined"},
      {"process", ""},
      {"pid", ""},
      {"item", "a.zeq"},
      {"reason", ""},
      {"time", "2026-05-01T09:30:00.250Z"},
      {"escaped", "path"},
  };
  EXPECT_EQ(entry.fields, fields);
  // The line for people holds no control character, whatever the name.
  EXPECT_EQ(entry.text, "Threat Kestrix.TestFile.A quarantined as a.zeq: /tmp/a\\x0A\"b\"\\x1B\\xFF");
  // These events have nothing but their kind set, which would show a field being skipped when
  // empty. Names alone are compared, as the values differ by kind.
  for (const EventKind kind : {EventKind::Found, EventKind::Deleted, EventKind::ProtectionOff}) {
    SecurityEvent other;
    other.kind = kind;
    std::vector<std::string> names;
    for (const auto& field : ToLogEntry(other).fields) names.push_back(field.first);
    std::vector<std::string> expected;
    for (const auto& field : fields) expected.push_back(field.first);
    EXPECT_EQ(names, expected) << KindName(kind);
  }
}

}  // namespace
}  // namespace events
