// What the engines did, as events: a scan's detections and a watched program's threat.
#include "events/engine/OutcomeEvents.h"

#include <gtest/gtest.h>

namespace events {
namespace {

using processes::EndOutcome;
using protection::FileAction;
using quarantine::QuarantineStatus;

// The second argument decides the event: with a null outcome the detection is told as found with
// action "none", and with an outcome its status decides kind and outcome text. A scan's detection
// names no process, so pid stays unset, and with no digest in the detection the signature is told
// as "fingerprint".
TEST(OutcomeEventsTest, ADetectionIsFoundOrWhatItsQuarantineGave) {
  scanner::Detection detection;
  detection.path = "/srv/a.exe";
  detection.threatName = "Kestrix.TestFile.A";
  detection.fingerprint = "1234ABC";
  const SecurityEvent found = DetectionEvent(detection, nullptr);
  EXPECT_EQ(found.kind, EventKind::Found);
  EXPECT_EQ(found.action, "none");
  EXPECT_EQ(found.outcome, "found");
  EXPECT_EQ(found.signature, "fingerprint");
  EXPECT_EQ(found.fingerprint, "1234ABC");
  EXPECT_EQ(found.path, "/srv/a.exe");
  EXPECT_FALSE(found.pid);

  // Of these four statuses, Quarantined alone gives a kind of success. CopiedOriginalKept counts
  // as Failed although a copy was made, since the program is still where it was found; the outcome
  // text keeps the two apart.
  const struct {
    QuarantineStatus status;
    EventKind kind;
    std::string outcome;
  } cases[] = {
      {QuarantineStatus::Quarantined, EventKind::Quarantined, "quarantined"},
      // The original is still in place: not done.
      {QuarantineStatus::CopiedOriginalKept, EventKind::Failed, "copied-original-kept"},
      {QuarantineStatus::NotTheMatchedFile, EventKind::Failed, "not-the-matched-file"},
      {QuarantineStatus::Failed, EventKind::Failed, "failed"},
  };
  for (const auto& c : cases) {
    // Item name and reason are the same in each case, so the checks below show that both reach the
    // event whatever the status, a successful quarantine included.
    quarantine::QuarantineOutcome outcome{c.status, "a.exe.zeq", "why", {}};
    const SecurityEvent event = DetectionEvent(detection, &outcome);
    EXPECT_EQ(event.kind, c.kind) << c.outcome;
    EXPECT_EQ(event.action, "quarantine");
    EXPECT_EQ(event.outcome, c.outcome);
    EXPECT_EQ(event.item, "a.exe.zeq");
    EXPECT_EQ(event.reason, "why");
  }
}

// Kind and outcome answer different questions. The outcome follows the file's action alone, while
// the kind weighs process and file together: with Refused and Quarantined the outcome is still
// "quarantined", but the kind is Failed because a program still runs. With no failure the file
// decides first, then the process: FileGone gives Ended when the process was ended, and Found when
// its id belonged to another program and nothing was done.
TEST(OutcomeEventsTest, AThreatIsFailedWhileAnythingOfItIsLeftElseWhatWasDone) {
  const struct {
    EndOutcome process;
    // Other processes running the same file, apart from the reported one. Any count above zero
    // makes the event Failed and puts the number in the reason: 2 gives "2 other processes running
    // it could not be ended", though the reported process itself was ended.
    size_t othersNotEnded;
    FileAction file;
    EventKind kind;
    std::string action;
    std::string outcome;
    std::string processName;
    // Tells why the file was not dealt with, or how many other processes are left. It stays empty
    // for a refused or unended process, where the process field already says so.
    std::string reason;
  } cases[] = {
      {EndOutcome::Ended, 0, FileAction::Quarantined, EventKind::Quarantined, "end-and-quarantine", "quarantined",
       "ended", ""},
      {EndOutcome::Gone, 0, FileAction::Quarantined, EventKind::Quarantined, "end-and-quarantine", "quarantined",
       "gone", ""},
      {EndOutcome::Ended, 0, FileAction::KeptByRule, EventKind::Kept, "end-and-keep", "kept", "ended", "system folder"},
      {EndOutcome::Ended, 0, FileAction::FileGone, EventKind::Ended, "end-and-quarantine", "file-gone", "ended", ""},
      {EndOutcome::OtherProgram, 0, FileAction::FileGone, EventKind::Found, "end-and-quarantine", "file-gone",
       "other-program", ""},
      {EndOutcome::Ended, 0, FileAction::QuarantineFailed, EventKind::Failed, "end-and-quarantine", "failed", "ended",
       "disk full"},
      {EndOutcome::Ended, 0, FileAction::CopiedOriginalKept, EventKind::Failed, "end-and-quarantine",
       "copied-original-kept", "ended", "disk full"},
      // The file is in quarantine, but a program of it still runs.
      {EndOutcome::Refused, 0, FileAction::Quarantined, EventKind::Failed, "end-and-quarantine", "quarantined",
       "refused", ""},
      {EndOutcome::NotEnded, 0, FileAction::Quarantined, EventKind::Failed, "end-and-quarantine", "quarantined",
       "not-ended", ""},
      {EndOutcome::Untouchable, 0, FileAction::KeptByRule, EventKind::Failed, "end-and-keep", "kept", "untouchable",
       "system folder"},
      {EndOutcome::Ended, 2, FileAction::Quarantined, EventKind::Failed, "end-and-quarantine", "quarantined", "ended",
       "2 other processes running it could not be ended"},
  };
  for (const auto& c : cases) {
    protection::ThreatReport report;
    report.path = "/home/u/x";
    report.threatName = "T";
    report.processId = 77;
    report.processEnd = c.process;
    report.othersNotEnded = c.othersNotEnded;
    report.action = c.file;
    // The quarantine outcome is Failed with "disk full" in each case, even where the action says
    // Quarantined. The expected values thus show that the event's outcome comes from the action,
    // and that the quarantine's reason is passed on for QuarantineFailed and CopiedOriginalKept
    // but left out for the others.
    report.quarantine = {QuarantineStatus::Failed, "x.zeq", "disk full", {}};
    // Set in each case as well, but expected as the reason just for KeptByRule, so a leftover text
    // cannot slip into an event about another action.
    report.keptBecause = "system folder";
    const SecurityEvent event = ThreatEvent(report);
    const std::string label = c.processName + "/" + c.outcome;
    EXPECT_EQ(event.kind, c.kind) << label;
    EXPECT_EQ(event.action, c.action) << label;
    EXPECT_EQ(event.outcome, c.outcome) << label;
    EXPECT_EQ(event.process, c.processName) << label;
    EXPECT_EQ(event.reason, c.reason) << label;
    EXPECT_EQ(event.pid, 77u) << label;
    EXPECT_EQ(event.signature, "fingerprint");
  }
}

// A blocked program never got to run, so its process field is "blocked" and the action starts with
// "block". One found after it was allowed is told like a watched threat, with "end" actions, and
// never gets the kind Blocked. A kept file does not undo a block: the kind stays Blocked with
// outcome "kept".
TEST(OutcomeEventsTest, AGuardsBlockIsBlockedUnlessSomethingFailed) {
  using Kind = protection::GuardNote::Kind;
  const struct {
    Kind note;
    // For FoundAfterAllowed the two counts give the process field: 2 ended and 0 left is "ended",
    // 0 and 0 is "gone", and 1 and 1 is "not-ended", since one survivor outweighs those that were
    // ended. The reason then counts the survivors, in the singular for one.
    size_t ended;
    size_t notEnded;
    FileAction file;
    EventKind kind;
    std::string action;
    std::string outcome;
    std::string processName;
    std::string reason;
  } cases[] = {
      {Kind::Blocked, 0, 0, FileAction::Quarantined, EventKind::Blocked, "block-and-quarantine", "quarantined",
       "blocked", ""},
      {Kind::Blocked, 0, 0, FileAction::KeptByRule, EventKind::Blocked, "block-and-keep", "kept", "blocked",
       "system folder"},
      {Kind::Blocked, 0, 0, FileAction::QuarantineFailed, EventKind::Failed, "block-and-quarantine", "failed",
       "blocked", "disk full"},
      {Kind::Blocked, 0, 0, FileAction::CopiedOriginalKept, EventKind::Failed, "block-and-quarantine",
       "copied-original-kept", "blocked", "disk full"},
      // Let go unchecked, found listed afterwards: its programs were ended.
      {Kind::FoundAfterAllowed, 2, 0, FileAction::Quarantined, EventKind::Quarantined, "end-and-quarantine",
       "quarantined", "ended", ""},
      {Kind::FoundAfterAllowed, 0, 0, FileAction::KeptByRule, EventKind::Kept, "end-and-keep", "kept", "gone",
       "system folder"},
      {Kind::FoundAfterAllowed, 1, 1, FileAction::Quarantined, EventKind::Failed, "end-and-quarantine", "quarantined",
       "not-ended", "1 process running it could not be ended"},
  };
  for (const auto& c : cases) {
    protection::BlockReport report;
    report.kind = c.note;
    report.path = "/home/u/x";
    report.threatName = "T";
    report.processId = 77;
    report.fingerprint = "1234ABC";
    report.processesEnded = c.ended;
    report.processesNotEnded = c.notEnded;
    report.action = c.file;
    report.quarantine = {QuarantineStatus::Failed, "x.zeq", "disk full", {}};
    report.keptBecause = "system folder";
    const SecurityEvent event = BlockEvent(report);
    const std::string label = c.processName + "/" + c.outcome;
    EXPECT_EQ(event.kind, c.kind) << label;
    EXPECT_EQ(event.action, c.action) << label;
    EXPECT_EQ(event.outcome, c.outcome) << label;
    EXPECT_EQ(event.process, c.processName) << label;
    EXPECT_EQ(event.reason, c.reason) << label;
    EXPECT_EQ(event.pid, 77u) << label;
    EXPECT_EQ(event.signature, "fingerprint");
    EXPECT_EQ(event.fingerprint, "1234ABC");
  }
  // The id is shared with EventKind::Ended, so a reader of the log tells the two apart by the
  // event's name.
  EXPECT_EQ(EventId(EventKind::Blocked), 1002u);

  // Listed by a hash entry: the digest is the value that matched.
  protection::BlockReport byHash;
  // Both values are set, and the digest wins: the event's signature becomes "hash" and its
  // fingerprint field carries the digest in hex instead of "1234ABC".
  byHash.fingerprint = "1234ABC";
  byHash.digest = platform::Digest{platform::DigestKind::Md5, {0xAB, 0x01}};
  const SecurityEvent hashed = BlockEvent(byHash);
  EXPECT_EQ(hashed.signature, "hash");
  EXPECT_EQ(hashed.fingerprint, platform::ToHex(*byHash.digest));
  // An MD5 digest has 16 bytes at two hex digits each, so 32 digits are expected although two
  // bytes are written out above.
  EXPECT_EQ(hashed.fingerprint.size(), 32u);
}

// Scan, watch and guard build their events from three different report types. The same SHA-256
// digest goes through each, so that a change to one path which forgets the hash shows up under its
// label.
TEST(OutcomeEventsTest, AMatchByHashIsToldAsAHashWhicheverPartFoundIt) {
  const platform::Digest digest{platform::DigestKind::Sha256, {0x5A, 0x00, 0xFF}};
  scanner::Detection detection;
  detection.digest = digest;
  protection::ThreatReport threat;
  threat.digest = digest;
  protection::BlockReport block;
  block.digest = digest;
  const struct {
    const char* label;
    SecurityEvent event;
  } cases[] = {
      {"scan", DetectionEvent(detection, nullptr)},
      {"watch", ThreatEvent(threat)},
      {"guard", BlockEvent(block)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.event.signature, "hash") << c.label;
    EXPECT_EQ(c.event.fingerprint, platform::ToHex(digest)) << c.label;
  }
  // A fingerprint record's match carries its fingerprint, the watch's too.
  threat.digest.reset();
  // The table above holds finished events by value, so changing the report here does not touch
  // them. With the digest gone the event falls back to the fingerprint.
  threat.fingerprint = "77FE01";
  EXPECT_EQ(ThreatEvent(threat).signature, "fingerprint");
  EXPECT_EQ(ThreatEvent(threat).fingerprint, "77FE01");
}

TEST(OutcomeEventsTest, RestoreDeleteAndSwitches) {
  // The last argument says whether the file went back to its original place: true gives
  // "restore-to-origin", false plain "restore". The path is where the file was put, the item its
  // name in quarantine.
  const SecurityEvent restored = RestoreEvent("x.exe.zeq", "/home/u/x.exe", true);
  EXPECT_EQ(restored.kind, EventKind::Restored);
  EXPECT_EQ(restored.path, "/home/u/x.exe");
  EXPECT_EQ(restored.item, "x.exe.zeq");
  EXPECT_EQ(restored.action, "restore-to-origin");
  EXPECT_EQ(RestoreEvent("i", "p", false).action, "restore");
  const SecurityEvent deleted = DeleteEvent("x.exe.zeq");
  EXPECT_EQ(deleted.kind, EventKind::Deleted);
  EXPECT_EQ(deleted.item, "x.exe.zeq");
  EXPECT_EQ(ProtectionEvent(true).kind, EventKind::ProtectionOn);
  EXPECT_EQ(ProtectionEvent(false).kind, EventKind::ProtectionOff);
}

}  // namespace
}  // namespace events
