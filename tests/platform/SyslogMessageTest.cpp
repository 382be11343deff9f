// An event log entry as an RFC 5424 message: the header, the priority from the
// severity, the structured data's escapes.
#include "platform/SyslogMessage.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

LogEntry Entry() {
  LogEntry entry;
  entry.eventId = 1000;
  entry.severity = LogSeverity::Warning;
  entry.name = "found";
  entry.text = "Threat X found: /tmp/a";
  entry.time = "2026-05-01T09:30:00.250Z";
  entry.fields = {{"event", "found"}, {"path", "/tmp/a"}, {"item", ""}};
  return entry;
}

TEST(SyslogMessageTest, HeaderStructuredDataAndTextInTheirPlaces) {
  EXPECT_EQ(SyslogMessage(Entry(), "host1", "kestrix", 42),
            "<84>1 2026-05-01T09:30:00.250Z host1 kestrix 42 found [kestrix@32473 event=\"found\" path=\"/tmp/a\"] "
            "\xEF\xBB\xBFThreat X found: /tmp/a");
}

TEST(SyslogMessageTest, PriorityIsAuthprivWithTheSeverity) {
  const std::pair<LogSeverity, std::string> cases[] = {
      {LogSeverity::Error, "<83>1 "},
      {LogSeverity::Warning, "<84>1 "},
      {LogSeverity::Notice, "<85>1 "},
      {LogSeverity::Informational, "<86>1 "},
  };
  for (const auto& [severity, start] : cases) {
    LogEntry entry = Entry();
    entry.severity = severity;
    EXPECT_EQ(SyslogMessage(entry, "h", "a", 1).substr(0, start.size()), start);
  }
}

// A value may hold anything a file name holds: the three characters the structured
// data gives a meaning are escaped and nothing else changes, so a reader gets the name
// back and the message keeps its shape.
TEST(SyslogMessageTest, ValuesEscapeQuoteBackslashAndBracketOnly) {
  LogEntry entry = Entry();
  entry.fields = {{"path", "C:\\a \"b\"]\n[c=\"d\"] \xE4\xB8\xAD"}};
  entry.text.clear();
  EXPECT_EQ(SyslogMessage(entry, "h", "a", 1),
            "<84>1 2026-05-01T09:30:00.250Z h a 1 found "
            "[kestrix@32473 path=\"C:\\\\a \\\"b\\\"\\]\n[c=\\\"d\\\"\\] \xE4\xB8\xAD\"]");
}

TEST(SyslogMessageTest, HeaderPartsThatWouldShiftTheFieldsAreNil) {
  const struct {
    std::string host;
    std::string time;
    std::string name;
    std::string header;
  } cases[] = {
      {"h", "2026-05-01T09:30:00Z", "found", "2026-05-01T09:30:00Z h app 7 found"},
      {"", "2026-05-01T09:30:00Z", "found", "2026-05-01T09:30:00Z - app 7 found"},
      {"two words", "2026-05-01T09:30:00Z", "found", "2026-05-01T09:30:00Z - app 7 found"},
      {"h\xC3\xA9", "2026-05-01T09:30:00Z", "found", "2026-05-01T09:30:00Z - app 7 found"},
      {"h", "", "found", "- h app 7 found"},
      {"h", "2026-05-01T09:30:00Z", std::string(33, 'n'), "2026-05-01T09:30:00Z h app 7 -"},
  };
  for (const auto& c : cases) {
    LogEntry entry = Entry();
    entry.time = c.time;
    entry.name = c.name;
    entry.fields.clear();
    entry.text.clear();
    EXPECT_EQ(SyslogMessage(entry, c.host, "app", 7), "<84>1 " + c.header + " [kestrix@32473]") << c.host;
  }
}

}  // namespace
}  // namespace platform
