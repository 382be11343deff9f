// The entries kestrix-cli gives the system's log, through the fake platform's event log:
// what the Windows event writer receives (event id, type, insertion strings in order).
#include <gtest/gtest.h>

#include "CaptureConsole.h"
#include "cli/Cli.h"
#include "platform/fake/FakePlatform.h"

namespace events_cli_fake_test {

using cli::testing::CaptureConsole;

class EventsCliTest : public ::testing::Test {
 protected:
  // EXPECT is used here because gtest's ASSERT macros return from the function, which does not
  // compile in a constructor.
  EventsCliTest() {
    EXPECT_TRUE(platform.fakeFiles().AddFile("C:\\Kestrix\\Quarantine\\a.exe.zeq", "item a").ok());
    EXPECT_TRUE(platform.fakeFiles().AddFile("C:\\Kestrix\\Quarantine\\b.exe.zeq", "item b").ok());
  }
  int Run(std::vector<std::string> args) {
    console = {};
    return cli::RunCli(args, platform, console);
  }
  std::vector<platform::LogEntry>& Entries() { return platform.fakeEventLog().entries; }
  platform::fake::FakePlatform platform;
  CaptureConsole console;
};

TEST_F(EventsCliTest, ADeleteIsOneInformationEntryWithEveryInsertionString) {
  ASSERT_EQ(Run({"quarantine", "delete", "a.exe.zeq"}), 0) << console.err;
  // Fatal on purpose: the next line binds a reference to element 0, which an empty log does not
  // have.
  ASSERT_EQ(Entries().size(), 1u);
  const platform::LogEntry& entry = Entries()[0];
  EXPECT_EQ(entry.eventId, 1011u);
  EXPECT_EQ(entry.severity, platform::LogSeverity::Informational);
  EXPECT_EQ(entry.name, "deleted");
  EXPECT_EQ(entry.text, "Quarantined item a.exe.zeq deleted");
  std::vector<std::string> names;
  for (const auto& [name, value] : entry.fields) names.push_back(name);
  // The order counts as much as the names, because the checks below go by position: action is 6,
  // item is 10 and time is 12.
  EXPECT_EQ(names,
            (std::vector<std::string>{"event", "event_id", "path", "threat", "signature", "fingerprint", "action",
                                      "outcome", "process", "pid", "item", "reason", "time", "escaped"}));
  EXPECT_EQ(entry.fields[10].second, "a.exe.zeq");
  EXPECT_EQ(entry.fields[6].second, "delete");
  EXPECT_EQ(entry.fields[12].second, entry.time);
}

TEST_F(EventsCliTest, NoSyslogSendsNothingAndALogThatRefusesChangesNothing) {
  ASSERT_EQ(Run({"quarantine", "delete", "--no-syslog", "a.exe.zeq"}), 0) << console.err;
  EXPECT_TRUE(Entries().empty());
  // Only b.exe.zeq is left by now. Its deletion must still exit 0 with no error text when the log
  // takes nothing.
  platform.fakeEventLog().refusing = true;
  ASSERT_EQ(Run({"quarantine", "delete-all"}), 0) << console.err;
  EXPECT_EQ(console.err, "");
  EXPECT_FALSE(platform.files().Exists("C:\\Kestrix\\Quarantine\\b.exe.zeq"));
}

TEST_F(EventsCliTest, DeleteAllIsOneEntryPerItemGone) {
  ASSERT_EQ(Run({"quarantine", "delete-all"}), 0) << console.err;
  ASSERT_EQ(Entries().size(), 2u);
  EXPECT_EQ(Entries()[0].fields[10].second, "a.exe.zeq");
  EXPECT_EQ(Entries()[1].fields[10].second, "b.exe.zeq");
}

}  // namespace events_cli_fake_test
