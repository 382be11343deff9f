// Opening and ending a process only while it runs the file named, over the fake.
#include "processes/engine/ProcessControl.h"

#include <gtest/gtest.h>

#include "ProcessesFixture.h"

namespace processes::testing {
namespace {

// Checks the outcomes of ending a process on the fake: by id with or without a path, through a
// handle opened beforehand, and for the processes of one file. Each test first arranges programs
// and files, such as a reused id, a replaced file or a process that ignores termination, then
// compares both ProcessControl's answer and what is still running. Where a running program loses
// its file, the order is LetImageGo, then ForceDelete and, for a replacement, Add.
class ProcessControlTest : public ProcessesFixture {
 protected:
  ProcessControl control{platform};
};

TEST_F(ProcessControlTest, TheRuleForEachCase) {
  const uint32_t listed = StartSample("C:\\Tools\\VersionSample.exe");
  const uint32_t reused = StartSample("C:\\Tools\\VersionSample.exe");
  ASSERT_TRUE(processes().ReuseId(reused, "C:\\Windows\\notepad.exe", Owned(kUserSid)));
  platform::fake::FakeProcesses::Options denied = Owned(kUserSid);
  denied.accessDenied = true;
  const uint32_t guarded = StartSample("C:\\Tools\\VersionSample.exe", denied);
  const uint32_t unnamed = StartSample("C:\\Tools\\Other.exe");
  const uint32_t self = processes().CurrentProcessId();
  // Its file was replaced while it ran (as Linux allows): the name holds another file.
  const uint32_t replaced = StartSample("C:\\Tools\\Replaced.exe");
  // The image is let go first, so that the file of a running program can be deleted; Add then puts
  // a new file under the same name. The path still matches the one the process was started from,
  // but the file behind it does not, hence OtherProgram.
  processes().LetImageGo(replaced);
  ASSERT_TRUE(files().ForceDelete("C:\\Tools\\Replaced.exe").ok());
  Add("C:\\Tools\\Replaced.exe", "MZ another program");
  // Its file was deleted while it ran.
  const uint32_t deleted = StartSample("C:\\Tools\\Deleted.exe");
  processes().LetImageGo(deleted);
  ASSERT_TRUE(files().ForceDelete("C:\\Tools\\Deleted.exe").ok());
  // A link that names its file is not its file.
  const uint32_t linked = StartSample("C:\\Tools\\Linked.exe");
  ASSERT_TRUE(files().AddLink("C:\\Tools\\Alias.exe", "C:\\Tools\\Linked.exe").ok());
  platform::fake::FakeProcesses::Options stubborn = Owned(kUserSid);
  stubborn.ignoresTermination = true;
  const uint32_t survivor = StartSample("C:\\Tools\\Survivor.exe", stubborn);
  const uint32_t systemForm = StartSample("C:\\Tools\\Nt.exe");

  const struct {
    const char* what;
    uint32_t id;
    std::optional<std::string_view> path;
    EndOutcome outcome;
    // Whether the id is in use after the call. For the reused id that means notepad.exe, not the
    // program listed.
    bool stillRuns;
  } cases[] = {
      {"pid 0", 0, std::nullopt, EndOutcome::Untouchable, false},
      {"ourselves", self, "C:\\Kestrix\\Kestrix.exe", EndOutcome::Untouchable, true},
      {"ourselves, no path", self, std::nullopt, EndOutcome::Untouchable, true},
      {"an id reused by another program", reused, "C:\\Tools\\VersionSample.exe", EndOutcome::OtherProgram, true},
      {"a protected process", guarded, "C:\\Tools\\VersionSample.exe", EndOutcome::Refused, true},
      {"a file replaced since the start", replaced, "C:\\Tools\\Replaced.exe", EndOutcome::OtherProgram, true},
      {"a file deleted since the start", deleted, "C:\\Tools\\Deleted.exe", EndOutcome::OtherProgram, true},
      {"a link to its file", linked, "C:\\Tools\\Alias.exe", EndOutcome::OtherProgram, true},
      {"a process that does not end", survivor, "C:\\Tools\\Survivor.exe", EndOutcome::NotEnded, true},
      {"the listed program, letter case aside", listed, "c:\\tools\\versionsample.EXE", EndOutcome::Ended, false},
      {"the listed program once more", listed, "C:\\Tools\\VersionSample.exe", EndOutcome::Gone, false},
      {"a path in the system's own form", systemForm, "\\??\\C:\\Tools\\\\Nt.exe", EndOutcome::Ended, false},
      {"a replaced program, no path", replaced, std::nullopt, EndOutcome::Ended, false},
      {"any program when no path is given", unnamed, std::nullopt, EndOutcome::Ended, false},
  };
  // Rows run in table order and build on each other: listed is Ended first and Gone the second
  // time, and replaced gives OtherProgram with its path before it is ended without one. Reordering
  // them changes the outcomes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(control.EndRunning(c.id, c.path), c.outcome);
    if (c.id != 0) {
      EXPECT_EQ(processes().IsRunning(c.id), c.stillRuns);
    }
  }
  EXPECT_EQ(processes().ExitCodeOf(listed), 0u);
  // The alias row left this program running. Its own path ends it, so the earlier outcome came
  // from the link and not from the process.
  EXPECT_TRUE(processes().IsRunning(linked));
  EXPECT_EQ(control.EndRunning(linked, "C:\\Tools\\Linked.exe"), EndOutcome::Ended);
}

TEST_F(ProcessControlTest, AnOpenedProcessIsTheOneThatRunsTheFileUntilItIsEnded) {
  const uint32_t id = StartSample("C:\\Tools\\VersionSample.exe");
  OpenedProcess opened = control.OpenRunning(id, "C:\\Tools\\VersionSample.exe");
  ASSERT_TRUE(opened);
  // The id goes to another program meanwhile: the handle still names the one opened.
  ASSERT_TRUE(processes().ReuseId(id, "C:\\Windows\\notepad.exe", Owned(kUserSid)));
  // End works on the handle, not the id: the process it was opened for is over, so the answer is
  // Gone, and notepad.exe, which now has the id, keeps running.
  EXPECT_EQ(control.End(*opened.handle), EndOutcome::Gone);
  EXPECT_TRUE(processes().IsRunning(id));
  EXPECT_EQ(control.OpenRunning(id, "C:\\Tools\\VersionSample.exe").refusal, EndOutcome::OtherProgram);
  EXPECT_EQ(control.OpenRunning(id + 4000, "C:\\Tools\\VersionSample.exe").refusal, EndOutcome::Gone);
}

// Ending every program of one file: by its path (links not followed), or by the
// identity of a file a process runs, which no name needs to lead to any more.
TEST_F(ProcessControlTest, EveryProcessOfTheFileAndNoOtherIsEnded) {
  Add("C:\\Temp\\svchost.exe", "MZ listed");
  Add("C:\\Windows\\System32\\svchost.exe", "MZ system");
  const uint32_t first = processes().Start("C:\\Temp\\svchost.exe");
  const uint32_t second = processes().Start("c:\\temp\\SVCHOST.EXE");
  // The system's own program of the same name, and a program the walk cannot open.
  const uint32_t system = processes().Start("C:\\Windows\\System32\\svchost.exe");
  platform::fake::FakeProcesses::Options guarded;
  guarded.accessDenied = true;
  const uint32_t protectedOne = processes().Start("C:\\Temp\\svchost.exe", guarded);
  platform::fake::FakeProcesses::Options stubborn;
  stubborn.ignoresTermination = true;
  const uint32_t survivor = processes().Start("C:\\Temp\\svchost.exe", stubborn);
  const uint32_t after = processes().Start("C:\\Temp\\svchost.exe");
  const uint32_t self = processes().Start("C:\\Temp\\svchost.exe");
  const uint32_t kestrix = processes().CurrentProcessId();
  // The process started last becomes the current one, so the sweep has to spare it although it
  // runs the very file named. That leaves first, second and after as the 3 ended; survivor is the
  // 1 not ended, and protectedOne, which cannot be opened, is in neither count.
  processes().SetCurrentProcessId(self);

  const SweepOutcome byPath = control.EndAllRunning("C:\\Temp\\svchost.exe");
  EXPECT_EQ(byPath.ended, 3u);
  EXPECT_EQ(byPath.notEnded, 1u);
  for (uint32_t id : {first, second, after}) EXPECT_FALSE(processes().IsRunning(id)) << id;
  for (uint32_t id : {system, protectedOne, survivor, self}) EXPECT_TRUE(processes().IsRunning(id)) << id;

  // By identity: the file the running program started from, deleted since.
  processes().SetCurrentProcessId(kestrix);
  const uint32_t again = processes().Start("C:\\Temp\\svchost.exe");
  const uint32_t examined = processes().Start("C:\\Temp\\svchost.exe");
  auto image = (*processes().OpenProcess(examined, platform::ProcessAccess::Query))->ImageIdentity();
  ASSERT_TRUE(image.ok());
  // These are the five processes still running the file; each lets go of it before it is deleted.
  for (uint32_t id : {self, again, examined, survivor, protectedOne}) processes().LetImageGo(id);
  ASSERT_TRUE(files().ForceDelete("C:\\Temp\\svchost.exe").ok());
  // The name leads to no file now, so a sweep by path ends nothing, though five processes started
  // from it still run.
  EXPECT_EQ(control.EndAllRunning("C:\\Temp\\svchost.exe").ended, 0u);
  // The second argument names an id to spare, here examined. Of the other four, self, no longer
  // the current process, and again are ended, survivor is not, and protectedOne again goes
  // uncounted: 2 and 1.
  const SweepOutcome byImage = control.EndAllRunning(*image, examined);
  EXPECT_EQ(byImage.ended, 2u);
  EXPECT_EQ(byImage.notEnded, 1u);
  EXPECT_FALSE(processes().IsRunning(self));
  EXPECT_FALSE(processes().IsRunning(again));
  EXPECT_TRUE(processes().IsRunning(examined));
  EXPECT_TRUE(processes().IsRunning(system));
}

}  // namespace
}  // namespace processes::testing
