// The watch pass, the full pass and the threat response on the fake machine.
#include "protection/engine/ProcessWatch.h"

#include <algorithm>

#include "ProtectionFixture.h"

namespace protection::testing {
namespace {

class ProcessWatchTest : public ProtectionFixture {
 protected:
  /// The watch as the console starts it: one pass that only records.
  void Started() {
    watch.Reset();
    watch.WatchProcesses();
  }
  bool AllThreadsAt(uint32_t id, uint32_t count) {
    const auto threads = processes().ThreadIdsOf(id);
    return !threads.empty() && std::all_of(threads.begin(), threads.end(), [&](uint32_t thread) {
      return processes().SuspendCountOf(thread) == count;
    });
  }
};

TEST_F(ProcessWatchTest, AThreatStartedBetweenTwoTicksIsSuspendedCheckedEndedAndQuarantined) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Downloads\\evil.exe", kEvil);
  Started();
  EXPECT_EQ(host.lookedAt, 0);
  platform::fake::FakeProcesses::Options threads;
  threads.threadCount = 3;
  const uint32_t evil = processes().Start("C:\\Downloads\\evil.exe", threads);
  bool suspendedWhileChecked = false;
  host.onYield = [&] { suspendedWhileChecked |= processes().IsSuspended(evil); };
  watch.WatchProcesses();

  EXPECT_TRUE(suspendedWhileChecked);
  EXPECT_FALSE(processes().IsRunning(evil));
  EXPECT_EQ(processes().ExitCodeOf(evil), 0u);
  EXPECT_FALSE(Exists("C:\\Downloads\\evil.exe"));
  EXPECT_EQ(QuarantineItems(), std::vector<std::string>{"evil.exe.exe.zeq"});
  EXPECT_EQ(host.lookedAt, 1);
  EXPECT_EQ(host.events,
            (std::vector<std::string>{"found C:\\Downloads\\evil.exe", "deleted C:\\Downloads\\evil.exe", "alert"}));
  ASSERT_EQ(host.handled.size(), 1u);
  const ThreatReport& report = host.handled[0];
  EXPECT_EQ(report.threatName, "Trojan.Kx.Test");
  EXPECT_EQ(report.processId, evil);
  EXPECT_EQ(report.processEnd, processes::EndOutcome::Ended);
  EXPECT_EQ(report.action, FileAction::Quarantined);
  EXPECT_EQ(report.quarantine.itemName, "evil.exe.exe.zeq");
  // Every process of the snapshot but the first was shown; the module list was built.
  EXPECT_EQ(host.processCount, 4u);
  ASSERT_FALSE(host.moduleLines.empty());
  EXPECT_TRUE(processes().IsRunning(explorer));
}

TEST_F(ProcessWatchTest, ACleanNewProcessIsSuspendedWhileCheckedThenResumed) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Apps\\clean.exe", 30);
  Started();
  platform::fake::FakeProcesses::Options threads;
  threads.threadCount = 2;
  const uint32_t clean = processes().Start("C:\\Apps\\clean.exe", threads);
  // A thread that the program had suspended itself keeps its count.
  const uint32_t ownSuspended = processes().ThreadIdsOf(clean).back();
  ASSERT_TRUE(processes().SuspendThread(ownSuspended).ok());
  bool suspendedWhileChecked = false;
  host.onYield = [&] { suspendedWhileChecked |= processes().IsSuspended(clean); };
  watch.WatchProcesses();
  EXPECT_TRUE(suspendedWhileChecked);
  EXPECT_TRUE(processes().IsRunning(clean));
  EXPECT_EQ(processes().SuspendCountOf(processes().ThreadIdsOf(clean).front()), 0u);
  EXPECT_EQ(processes().SuspendCountOf(ownSuspended), 1u);
  EXPECT_EQ(host.lookedAt, 1);
  EXPECT_TRUE(host.handled.empty());
  EXPECT_TRUE(Exists("C:\\Apps\\clean.exe"));
}

struct NewProcessCase {
  const char* what;
  std::vector<std::string> started;  ///< in start (and snapshot) order
  std::vector<bool> examined;        ///< per started process: suspended and checked
};

TEST_F(ProcessWatchTest, WhichNewProcessesAreExamined) {
  const NewProcessCase cases[] = {
      {"svchost.exe is never examined", {"C:\\Windows\\System32\\svchost.exe"}, {false}},
      {"two programs in one tick, both", {"C:\\Apps\\one.exe", "C:\\Apps\\two.exe"}, {true, true}},
      {"a second copy of a running program", {"C:\\Windows\\explorer.exe"}, {true}},
  };
  AddProgram("C:\\Windows\\System32\\svchost.exe", 40);
  AddProgram("C:\\Apps\\one.exe", 41);
  AddProgram("C:\\Apps\\two.exe", 42);
  for (const NewProcessCase& c : cases) {
    SCOPED_TRACE(c.what);
    Started();
    std::vector<uint32_t> ids;
    for (const std::string& path : c.started) ids.push_back(processes().Start(path));
    std::vector<uint32_t> suspendedSeen;
    host.onYield = [&] {
      for (uint32_t id : ids) {
        if (processes().IsSuspended(id) &&
            std::find(suspendedSeen.begin(), suspendedSeen.end(), id) == suspendedSeen.end())
          suspendedSeen.push_back(id);
      }
    };
    host.lookedAt = 0;
    watch.WatchProcesses();
    host.onYield = nullptr;
    int expectedLooks = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
      const bool seen = std::find(suspendedSeen.begin(), suspendedSeen.end(), ids[i]) != suspendedSeen.end();
      EXPECT_EQ(seen, c.examined[i]) << c.started[i];
      EXPECT_TRUE(processes().IsRunning(ids[i]));
      EXPECT_FALSE(processes().IsSuspended(ids[i]));
      expectedLooks += c.examined[i] ? 1 : 0;
    }
    EXPECT_EQ(host.lookedAt, expectedLooks);
    for (uint32_t id : ids) (void)processes().Terminate(id, 0);
  }
}

TEST_F(ProcessWatchTest, AThreatStartedInTheSameTickAsAnotherProgramIsStopped) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Apps\\first.exe", 50);
  AddProgram("C:\\Temp\\evil.exe", kEvil);
  Started();
  const uint32_t first = processes().Start("C:\\Apps\\first.exe");
  const uint32_t evil = processes().Start("C:\\Temp\\evil.exe");
  watch.WatchProcesses();
  EXPECT_TRUE(processes().IsRunning(first));
  EXPECT_FALSE(processes().IsRunning(evil));
  EXPECT_EQ(host.handled.size(), 1u);
}

// A burst of new programs costs one module list, and reading modules never holds up
// the checks: each process's modules are read once, by a tick that examines nothing,
// not once for every new process; later ticks read only the processes they add.
TEST_F(ProcessWatchTest, ABurstOfNewProgramsReadsEachProcesssModulesOnce) {
  Started();
  constexpr int kBurst = 10;
  for (int i = 0; i < kBurst; ++i) {
    const std::string path = "C:\\Apps\\burst" + std::to_string(i) + ".exe";
    AddProgram(path, 100 + i);
    processes().SetModules(processes().Start(path), {"C:\\Windows\\System32\\kernel32.dll"});
  }
  const int running = static_cast<int>(processes().RunningCount());
  processes().moduleReads = 0;
  watch.WatchProcesses();
  EXPECT_EQ(host.lookedAt, kBurst);
  EXPECT_EQ(processes().moduleReads, 0);
  EXPECT_EQ(host.moduleListings, 1);
  watch.WatchProcesses();
  EXPECT_EQ(processes().moduleReads, running);
  EXPECT_EQ(host.moduleListings, 2);
  // The list holds every process's file, and each module once.
  const auto lines = watch.ModuleList();
  EXPECT_EQ(lines, host.moduleLines);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "C:\\Windows\\explorer.exe"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "C:\\Apps\\burst9.exe"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "    C:\\Windows\\System32\\kernel32.dll"), 1);
  EXPECT_TRUE(watch.IsModuleListed("C:\\Windows\\System32\\kernel32.dll"));
  // Nothing new: nothing read, the list stands.
  watch.WatchProcesses();
  EXPECT_EQ(processes().moduleReads, running);
  EXPECT_EQ(host.moduleListings, 2);

  AddProgram("C:\\Apps\\late.exe", 99);
  processes().Start("C:\\Apps\\late.exe");
  processes().moduleReads = 0;
  watch.WatchProcesses();
  watch.WatchProcesses();
  EXPECT_EQ(processes().moduleReads, 1);
  EXPECT_EQ(std::count(host.moduleLines.begin(), host.moduleLines.end(), "C:\\Apps\\late.exe"), 1);
}

// A process is known by its id and when it started, not by its name: a program that
// takes the place of an ended one between two ticks, under the ended one's id or with
// its name, is new and examined.
TEST_F(ProcessWatchTest, AProgramInTheWayOfAnEndedOneIsStillNew) {
  struct Case {
    const char* what;
    bool sameId;
  };
  const Case cases[] = {{"the ended program's id given to the next", true},
                        {"another program of the same name, its own id", false}};
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Apps\\tool.exe", 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddProgram("C:\\Temp\\tool.exe", kEvil);
    const uint32_t clean = processes().Start("C:\\Apps\\tool.exe");
    Started();
    host.handled.clear();
    uint32_t evil = clean;
    if (c.sameId) {
      ASSERT_TRUE(processes().ReuseId(clean, "C:\\Temp\\tool.exe", {}));
    } else {
      ASSERT_TRUE(processes().Terminate(clean, 0).ok());
      evil = processes().Start("C:\\Temp\\tool.exe");
    }
    watch.WatchProcesses();
    EXPECT_FALSE(processes().IsRunning(evil));
    ASSERT_EQ(host.handled.size(), 1u);
    EXPECT_EQ(host.handled[0].processId, evil);
    EXPECT_EQ(host.handled[0].processEnd, processes::EndOutcome::Ended);
  }
}

// A program caught while it starts, listed without a name and its file not readable
// yet (as Wine lists one), is examined again once it has its name: a listed one is
// ended then.
TEST_F(ProcessWatchTest, AProgramCaughtWhileStartingIsExaminedAgainWithItsName) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Temp\\evil.exe", kEvil);
  Started();
  const uint32_t evil = processes().Start("C:\\Temp\\evil.exe");
  processes().SetStarting(evil, true);
  for (int tick = 0; tick < 4; ++tick) {
    if (tick == 2) processes().SetStarting(evil, false);
    watch.WatchProcesses();
    EXPECT_EQ(processes().IsRunning(evil), tick < 2) << tick;
    EXPECT_FALSE(processes().IsSuspended(evil)) << tick;
  }
  ASSERT_EQ(host.handled.size(), 1u);
  EXPECT_EQ(host.handled[0].processId, evil);
}

// Every new program of a tick is held from before the first is checked until its own
// check ends; those a switch leaves unexamined are let go at once.
TEST_F(ProcessWatchTest, TheNewProgramsOfATickAreHeldTogetherAndAllLetGo) {
  struct Case {
    const char* what;
    bool switchedOff;
  };
  const Case cases[] = {{"every one checked", false}, {"switched off during the first check", true}};
  AddProgram("C:\\Apps\\one.exe", 41);
  AddProgram("C:\\Apps\\two.exe", 42);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.on = true;
    Started();
    const uint32_t one = processes().Start("C:\\Apps\\one.exe");
    const uint32_t two = processes().Start("C:\\Apps\\two.exe");
    bool bothHeld = false;
    host.onYield = [&] {
      if (!bothHeld) bothHeld = processes().IsSuspended(one) && processes().IsSuspended(two);
      if (c.switchedOff) host.on = false;
    };
    host.lookedAt = 0;
    watch.WatchProcesses();
    host.onYield = nullptr;
    EXPECT_TRUE(bothHeld);
    EXPECT_EQ(host.lookedAt, c.switchedOff ? 1 : 2);
    for (uint32_t id : {one, two}) {
      EXPECT_TRUE(processes().IsRunning(id));
      EXPECT_TRUE(AllThreadsAt(id, 0)) << id;
      (void)processes().Terminate(id, 0);
    }
  }
}

// Suspended while checked, a threat whose end fails is not resumed; a clean program of
// the same name beside it is.
TEST_F(ProcessWatchTest, AThreatThatCannotBeEndedStaysSuspended) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Temp\\evil.exe", kEvil);
  Started();
  platform::fake::FakeProcesses::Options stubborn;
  stubborn.ignoresTermination = true;
  stubborn.threadCount = 2;
  const uint32_t evil = processes().Start("C:\\Temp\\evil.exe", stubborn);
  watch.WatchProcesses();
  EXPECT_TRUE(processes().IsRunning(evil));
  EXPECT_TRUE(AllThreadsAt(evil, 1));
  ASSERT_EQ(host.handled.size(), 1u);
  EXPECT_EQ(host.handled[0].processEnd, processes::EndOutcome::NotEnded);
  EXPECT_TRUE(host.handled[0].SomeProcessRuns());
}

// A program whose file was deleted or replaced since it started is judged by the file it
// runs: a listed one is ended with nothing to quarantine, a clean one is left alone
// whatever its old name holds now.
TEST_F(ProcessWatchTest, AProgramIsJudgedByTheFileItRunsNotByItsOldName) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Temp\\evil.exe", kEvil);
  AddProgram("C:\\Apps\\clean.exe", 30);
  const uint32_t evil = processes().Start("C:\\Temp\\evil.exe");
  const uint32_t clean = processes().Start("C:\\Apps\\clean.exe");
  for (uint32_t id : {evil, clean}) processes().LetImageGo(id);
  ASSERT_TRUE(files().ForceDelete("C:\\Temp\\evil.exe").ok());
  AddProgram("C:\\Temp\\evil.exe", 31);
  ASSERT_TRUE(files().ForceDelete("C:\\Apps\\clean.exe").ok());
  AddProgram("C:\\Apps\\clean.exe", kEvil);
  watch.Check_activitiproc();
  EXPECT_FALSE(processes().IsRunning(evil));
  EXPECT_TRUE(processes().IsRunning(clean));
  ASSERT_EQ(host.handled.size(), 1u);
  EXPECT_EQ(host.handled[0].processId, evil);
  EXPECT_EQ(host.handled[0].processEnd, processes::EndOutcome::Ended);
  EXPECT_EQ(host.handled[0].action, FileAction::FileGone);
  // What the names hold now is not touched.
  EXPECT_TRUE(Exists("C:\\Temp\\evil.exe"));
  EXPECT_TRUE(Exists("C:\\Apps\\clean.exe"));
  EXPECT_TRUE(QuarantineItems().empty());
}

TEST_F(ProcessWatchTest, OnlyTheProcessesOfTheDetectedFileAreEnded) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Temp\\svchost32.exe", kEvil);
  AddProgram("C:\\Windows\\System32\\svchost32.exe", 60);
  const uint32_t system = processes().Start("C:\\Windows\\System32\\svchost32.exe");
  const uint32_t older = processes().Start("C:\\Temp\\svchost32.exe");
  Started();
  const uint32_t evil = processes().Start("C:\\Temp\\svchost32.exe");
  watch.WatchProcesses();
  EXPECT_FALSE(processes().IsRunning(evil));
  EXPECT_FALSE(processes().IsRunning(older));
  EXPECT_TRUE(processes().IsRunning(system));
  EXPECT_FALSE(processes().IsSuspended(system));
  ASSERT_EQ(host.handled.size(), 1u);
  EXPECT_EQ(host.handled[0].othersEnded, 1u);
}

TEST_F(ProcessWatchTest, AProcessWhoseModulesCannotBeReadIsStillCheckedByItsMainPath) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Temp\\wide.exe", kEvil);
  Started();
  processes().beforeListing = [&] {
    processes().beforeListing = nullptr;
    processes().SetModulesUnreadable(processes().Start("C:\\Temp\\wide.exe"), true);
  };
  watch.WatchProcesses();
  ASSERT_EQ(host.handled.size(), 1u);
  EXPECT_EQ(host.handled[0].action, FileAction::Quarantined);
}

TEST_F(ProcessWatchTest, SwitchingOffMidCheckEndsItAtTheNextRecordAndResumes) {
  ListThreat(20, "Other.A");
  ListThreat(21, "Other.B");
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Temp\\evil.exe", kEvil);
  Started();
  const uint32_t evil = processes().Start("C:\\Temp\\evil.exe");
  int yields = 0;
  // The examination's own yield, then the first record's: the switch comes there.
  host.onYield = [&] {
    if (++yields == 2) host.on = false;
  };
  watch.WatchProcesses();
  EXPECT_TRUE(processes().IsRunning(evil));
  EXPECT_FALSE(processes().IsSuspended(evil));
  EXPECT_TRUE(Exists("C:\\Temp\\evil.exe"));
  EXPECT_TRUE(host.handled.empty());
  EXPECT_TRUE(host.events.empty());
}

TEST_F(ProcessWatchTest, AnExitOrANewPassDuringAYieldStopsTheOlderPass) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Temp\\evil.exe", kEvil);
  AddProgram("C:\\Temp\\late.exe", kEvil);
  const uint32_t evil = processes().Start("C:\\Temp\\evil.exe");
  const uint32_t late = processes().Start("C:\\Temp\\late.exe");
  // A full pass starts while an earlier one yields: the earlier one acts no more.
  bool nested = false;
  host.onYield = [&] {
    if (nested) return;
    nested = true;
    host.on = false;  // switched off ...
    host.on = true;   // ... and on again: a new full pass
    watch.Check_activitiproc();
    host.on = false;  // then off: nothing may act after this
  };
  watch.Check_activitiproc();
  // Only the nested pass acted, and only before the last switch.
  EXPECT_EQ(host.handled.size(), 2u);
  EXPECT_FALSE(processes().IsRunning(evil));
  EXPECT_FALSE(processes().IsRunning(late));
  const size_t handled = host.handled.size();
  AddProgram("C:\\Temp\\evil.exe", kEvil);
  processes().Start("C:\\Temp\\evil.exe");
  watch.Check_activitiproc();
  EXPECT_EQ(host.handled.size(), handled);
}

TEST_F(ProcessWatchTest, TheFullPassCountsACheckedProcessTwiceAndASkippedOneOnce) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  // explorer.exe and Kestrix.exe are checked; smss.exe's file is missing; the idle
  // process has no path and is not listed.
  host.lookedAt = 99;
  watch.Check_activitiproc();
  EXPECT_EQ(host.lookedAt, 2 * 2 + 1);
  EXPECT_TRUE(host.handled.empty());
  // A running threat is found by the full pass as well, and Kestrix is never ended.
  AddProgram("C:\\Temp\\evil.exe", kEvil);
  const uint32_t evil = processes().Start("C:\\Temp\\evil.exe");
  watch.Check_activitiproc();
  EXPECT_FALSE(processes().IsRunning(evil));
  EXPECT_TRUE(processes().IsRunning(processes().CurrentProcessId()));
  EXPECT_EQ(host.lookedAt, 3 * 2 + 1);
}

TEST_F(ProcessWatchTest, AFailedSnapshotChangesNothing) {
  AddProgram("C:\\Apps\\clean.exe", 30);
  Started();
  const auto before = watch.PreviousNames();
  processes().SetSnapshotFails(true);
  watch.WatchProcesses();
  processes().SetSnapshotFails(false);
  EXPECT_EQ(watch.PreviousNames(), before);
  // The next pass finds only what is really new.
  processes().Start("C:\\Apps\\clean.exe");
  watch.WatchProcesses();
  EXPECT_EQ(host.lookedAt, 1);
}

class ThreatResponseTest : public ProtectionFixture {};

TEST_F(ThreatResponseTest, AMatchSetsTheCallersIdToZero) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Temp\\tool.exe", kEvil);
  uint32_t id = processes().Start("C:\\Temp\\tool.exe");
  const uint32_t started = id;
  EXPECT_TRUE(response.CheckRunningFile("C:\\Temp\\tool.exe", id));
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(processes().ExitCodeOf(started), 0u);
  EXPECT_EQ(QuarantineItems(), std::vector<std::string>{"tool.exe.exe.zeq"});
  EXPECT_EQ(host.shownPath, "C:\\Temp\\tool.exe");
}

TEST_F(ThreatResponseTest, NoMatchForCleanUnreadableOrEmptyDatabase) {
  // Nothing listed: never a match.
  AddProgram("C:\\Temp\\tool.exe", kEvil);
  uint32_t id = 1234;
  EXPECT_FALSE(response.CheckRunningFile("C:\\Temp\\tool.exe", id));
  // The fingerprint every unreadable file would have is listed: still no match.
  ASSERT_TRUE(signatures.AppendSignature("Short.Files", "", "17FFF7AB").ok());
  ASSERT_TRUE(signatures.LoadSignatures().ok());
  ASSERT_TRUE(files().Lock("C:\\Temp\\tool.exe").ok());
  EXPECT_FALSE(response.CheckRunningFile("C:\\Temp\\tool.exe", id));
  EXPECT_FALSE(response.CheckRunningFile("C:\\Temp\\missing.exe", id));
  EXPECT_EQ(id, 1234u);
  EXPECT_EQ(host.lookedAt, 3);
  EXPECT_TRUE(host.handled.empty());
}

TEST_F(ThreatResponseTest, AContainerThatCannotBeWrittenKeepsTheFileButTheProcessIsEnded) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Temp\\tool.exe", kEvil);
  // A file where the quarantine folder should be.
  ASSERT_TRUE(files().AddFile("C:\\Kestrix\\Quarantine", "not a folder").ok());
  uint32_t id = processes().Start("C:\\Temp\\tool.exe");
  const uint32_t started = id;
  EXPECT_TRUE(response.CheckRunningFile("C:\\Temp\\tool.exe", id));
  EXPECT_FALSE(processes().IsRunning(started));
  EXPECT_TRUE(Exists("C:\\Temp\\tool.exe"));
  EXPECT_EQ(host.events,
            (std::vector<std::string>{"found C:\\Temp\\tool.exe", "seal failed C:\\Temp\\tool.exe", "alert"}));
  ASSERT_EQ(host.handled.size(), 1u);
  EXPECT_EQ(host.handled[0].action, FileAction::QuarantineFailed);
}

TEST_F(ThreatResponseTest, ARuleKeepsTheFileAndSaysWhy) {
  ListThreat(kEvil, "Trojan.Kx.Test");
  AddProgram("C:\\Windows\\evil.exe", kEvil);
  ThreatResponse keeping(fake, signatures, host, [](std::string_view path) {
    return path.starts_with("C:\\Windows\\") ? std::string("system folder") : std::string();
  });
  uint32_t id = processes().Start("C:\\Windows\\evil.exe");
  const uint32_t started = id;
  EXPECT_TRUE(keeping.CheckRunningFile("C:\\Windows\\evil.exe", id));
  EXPECT_FALSE(processes().IsRunning(started));
  EXPECT_TRUE(Exists("C:\\Windows\\evil.exe"));
  EXPECT_TRUE(QuarantineItems().empty());
  ASSERT_EQ(host.handled.size(), 1u);
  EXPECT_EQ(host.handled[0].action, FileAction::KeptByRule);
  EXPECT_EQ(host.handled[0].keptBecause, "system folder");
}

// The file's attributes are never reset by the response itself: a file that stays
// (kept by a rule, not quarantined, or copied but not removable) keeps every mark it
// had, and a read-only one that is quarantined still goes.
TEST_F(ThreatResponseTest, AFileThatIsKeptKeepsItsAttributes) {
  namespace attr = platform::attr;
  constexpr uint32_t kMarks = attr::ReadOnly | attr::Hidden | attr::System | attr::Archive;
  struct Case {
    const char* name;
    std::function<void(platform::fake::FakeFiles&)> arrange;
    bool keepByRule;
    FileAction action;
  };
  const std::vector<Case> cases = {
      {"kept by a rule", nullptr, true, FileAction::KeptByRule},
      {"the container cannot be written",
       [](platform::fake::FakeFiles& f) { ASSERT_TRUE(f.AddFile("C:\\Kestrix\\Quarantine", "not a folder").ok()); },
       false, FileAction::QuarantineFailed},
      {"copied, but held open by another program",
       [](platform::fake::FakeFiles& f) { ASSERT_TRUE(f.HoldOpen("C:\\Temp\\tool.exe").ok()); }, false,
       FileAction::CopiedOriginalKept},
      {"quarantined and removed", nullptr, false, FileAction::Quarantined},
  };
  ListThreat(kEvil, "Trojan.Kx.Test");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddProgram("C:\\Temp\\tool.exe", kEvil);
    ASSERT_TRUE(files().SetAttributes("C:\\Temp\\tool.exe", kMarks).ok());
    if (c.arrange) c.arrange(files());
    ThreatResponse responding(fake, signatures, host,
                              [&](std::string_view) { return c.keepByRule ? std::string("rule") : std::string(); });
    host.handled.clear();
    // No process runs it: ending one would let go of a file it holds open.
    uint32_t id = 0;
    EXPECT_TRUE(responding.CheckRunningFile("C:\\Temp\\tool.exe", id));
    ASSERT_EQ(host.handled.size(), 1u);
    EXPECT_EQ(host.handled[0].action, c.action);
    if (c.action == FileAction::Quarantined) {
      EXPECT_FALSE(Exists("C:\\Temp\\tool.exe"));
    } else {
      EXPECT_EQ(files().GetAttributes("C:\\Temp\\tool.exe"), kMarks);
    }
    // The next case starts afresh.
    ASSERT_TRUE(files().Unlock("C:\\Temp\\tool.exe").ok() || !Exists("C:\\Temp\\tool.exe"));
    (void)files().ForceDelete("C:\\Temp\\tool.exe");
    (void)files().ForceDelete("C:\\Kestrix\\Quarantine");
  }
}

}  // namespace
}  // namespace protection::testing
