// Ending a listed process: only while its id runs the listed program.
#include "processes/engine/ProcessEnd.h"

#include <gtest/gtest.h>

#include "ProcessesFixture.h"

namespace processes::testing {
namespace {

// Starts a few programs on the fake machine, then puts one table of cases through EndListedProcess
// and compares both the outcome it returns and whether the id still runs. The cases share these
// processes and run from top to bottom, so one case can prepare the state the next one needs.
class ProcessEndTest : public ProcessesFixture {};

TEST_F(ProcessEndTest, TheRuleForEachCase) {
  const uint32_t listed = StartSample("C:\\Tools\\VersionSample.exe");
  const uint32_t reused = StartSample("C:\\Tools\\VersionSample.exe");
  ASSERT_TRUE(processes().ReuseId(reused, "C:\\Windows\\notepad.exe", Owned(kUserSid)));
  platform::fake::FakeProcesses::Options denied = Owned(kUserSid);
  denied.accessDenied = true;
  const uint32_t guarded = StartSample("C:\\Tools\\VersionSample.exe", denied);
  const uint32_t unnamed = StartSample("C:\\Tools\\Other.exe");
  const uint32_t self = processes().CurrentProcessId();

  const struct {
    const char* what;
    uint32_t id;
    std::optional<std::string_view> path;
    EndOutcome outcome;
    bool stillRuns;
  } cases[] = {
      {"pid 0", 0, std::nullopt, EndOutcome::Untouchable, false},
      {"ourselves", self, "C:\\Kestrix\\Kestrix.exe", EndOutcome::Untouchable, true},
      {"an id reused by another program", reused, "C:\\Tools\\VersionSample.exe", EndOutcome::OtherProgram, true},
      {"a protected process", guarded, "C:\\Tools\\VersionSample.exe", EndOutcome::Refused, true},
      {"the listed program, letter case aside", listed, "c:\\tools\\versionsample.EXE", EndOutcome::Ended, false},
      {"the listed program once more", listed, "C:\\Tools\\VersionSample.exe", EndOutcome::Gone, false},
      {"any program when no path is given", unnamed, std::nullopt, EndOutcome::Ended, false},
  };
  // Order matters here: Gone is expected for `listed` only because the case before it has already
  // ended that id.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EndListedProcess(platform, c.id, c.path), c.outcome);
    // For pid 0 only the outcome is compared; its `stillRuns` value goes unused.
    if (c.id != 0) {
      EXPECT_EQ(processes().IsRunning(c.id), c.stillRuns);
    }
  }
  // The Gone attempt after the successful one leaves the exit code at 0.
  EXPECT_EQ(processes().ExitCodeOf(listed), 0u);
}

}  // namespace
}  // namespace processes::testing
