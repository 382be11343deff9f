// What kestrix-cli watch prints for each threat, and which ones make it exit 2.
#include "cli/WatchLines.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

using processes::EndOutcome;
using protection::FileAction;
using protection::ThreatReport;

// Checks the line ThreatLine makes of a threat report and whether ActionFailed counts that report
// as a failure. Report fills in the item name, the failure reason and the reason for keeping the
// file whatever the outcome, so a case also shows that the line picks only the texts that fit. The
// lines run in a fixed order: what became of the process, then other processes running the file,
// then the file itself.
ThreatReport Report(EndOutcome end, FileAction action, size_t othersEnded = 0, size_t othersNotEnded = 0) {
  ThreatReport report;
  report.path = "/tmp/kx/evil";
  report.threatName = "Trojan.Kx";
  report.processId = 40;
  report.processEnd = end;
  report.othersEnded = othersEnded;
  report.othersNotEnded = othersNotEnded;
  report.action = action;
  report.quarantine.itemName = "evil.vil.zeq";
  // Used by two outcomes: the original that could not be removed, and the quarantine that failed.
  report.quarantine.reason = "no room";
  report.keptBecause = "system folder";
  return report;
}

TEST(WatchLinesTest, EachOutcomeHasItsLineAndFailsOnlyWhenSomethingWasNotDone) {
  const struct {
    const char* what;
    ThreatReport report;
    // Compared in full, so the wording of the counts is covered: 1 gives "1 other process", 2
    // gives "2 other processes", and a count of 0 leaves its part out.
    std::string line;
    // True when a process still runs or the file was not both quarantined and removed as intended.
    // A file kept by rule or already gone is no failure by itself: KeptByRule passes with Gone but
    // fails with Refused, because of the process.
    bool failed;
  } cases[] = {
      {"ended and quarantined", Report(EndOutcome::Ended, FileAction::Quarantined),
       "/tmp/kx/evil: Trojan.Kx STOPPED (pid 40), quarantined as evil.vil.zeq", false},
      // Another file of its name matched: the processes that ran the file were ended.
      {"another file of its name", Report(EndOutcome::OtherProgram, FileAction::Quarantined, 1),
       "/tmp/kx/evil: Trojan.Kx FOUND, 1 other process running it ended, quarantined as evil.vil.zeq", false},
      {"it had ended by itself", Report(EndOutcome::Gone, FileAction::KeptByRule),
       "/tmp/kx/evil: Trojan.Kx FOUND (pid 40 had ended), file kept: system folder", false},
      {"it does not end", Report(EndOutcome::NotEnded, FileAction::Quarantined),
       "/tmp/kx/evil: Trojan.Kx FOUND, NOT ENDED (pid 40: it still runs after being ended), quarantined as "
       "evil.vil.zeq",
       true},
      {"the system refused", Report(EndOutcome::Refused, FileAction::KeptByRule),
       "/tmp/kx/evil: Trojan.Kx FOUND, NOT ENDED (pid 40: the system refused), file kept: system folder", true},
      {"others still run", Report(EndOutcome::Ended, FileAction::FileGone, 1, 2),
       "/tmp/kx/evil: Trojan.Kx STOPPED (pid 40), 1 other process running it ended, 2 other processes running it "
       "could not be ended, its file no longer has a name: nothing to quarantine",
       true},
      {"a deleted file", Report(EndOutcome::Ended, FileAction::FileGone),
       "/tmp/kx/evil: Trojan.Kx STOPPED (pid 40), its file no longer has a name: nothing to quarantine", false},
      {"the original stays", Report(EndOutcome::Ended, FileAction::CopiedOriginalKept),
       "/tmp/kx/evil: Trojan.Kx STOPPED (pid 40), copied into quarantine as evil.vil.zeq, the original could not be "
       "removed (no room)",
       true},
      {"no quarantine", Report(EndOutcome::Ended, FileAction::QuarantineFailed),
       "/tmp/kx/evil: Trojan.Kx STOPPED (pid 40), quarantine failed: no room", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ThreatLine(c.report), c.line) << c.what;
    EXPECT_EQ(ActionFailed(c.report), c.failed) << c.what;
  }
}

}  // namespace
}  // namespace cli
