// The verdict on one permission request, on the fake system: what is denied, what is
// read, and which clean verdicts the system may keep.
#include "protection/engine/GuardJudge.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProtectionFixture.h"
#include "platform/fake/FakeExecGuard.h"
#include "platform/fake/FakePlatform.h"
#include "protection/engine/ListedThreats.h"
#include "signatures/engine/Fingerprint.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/HashStoreFile.h"
#include "signatures/engine/ModSignature.h"

namespace protection::guard_judge_test {
namespace {

using platform::GuardAccess;
using platform::GuardAnswer;
using platform::WriterHold;
using platform::fake::FakeExecGuard;
using platform::fake::FakeGuardFile;
using testing::ProgramBytes;

// Puts single permission requests to the judge and checks both its verdict and what the fake guard
// keeps afterwards. Each round adds a file, asks for access to it, takes the queued request with
// Wait and hands that to JudgeRequest along with a list of threats. Hooks on the file change it
// between reads, which brings about races at a fixed point. Remembering matters most here: a
// remembered file raises no further request, so a clean verdict may be kept only if the content
// cannot have changed unnoticed. Denials and unjudged files are not remembered in these tables.
constexpr unsigned kListed = 7;
constexpr unsigned kClean = 11;
constexpr unsigned kOtherClean = 12;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
std::vector<uint8_t> Program(unsigned seed) { return Bytes(ProgramBytes(seed)); }
std::string FingerprintOf(const std::vector<uint8_t>& bytes) { return signatures::FingerprintOfHead(bytes); }

/// A signature database on a fake machine, as the guard reads it.
class Listing {
 public:
  explicit Listing(const std::vector<std::pair<std::string, std::string>>& records) {
    EXPECT_TRUE(fake_.files().CreateFolder("C:\\Kestrix").ok());
    auto store = std::make_shared<signatures::ModSignature>(fake_.files(), fake_.system(), kPath);
    for (const auto& [name, fingerprint] : records) EXPECT_TRUE(store->AppendSignature(name, "", fingerprint).ok());
    // Loading may fail when there are no records, and this is accepted so that an empty list can
    // be built; with records it has to succeed.
    EXPECT_TRUE(store->LoadSignatures().ok() || records.empty());
    // Kept so that WithHashes can build a second list over the same records.
    store_ = store;
    threats = std::make_shared<ListedThreats>(store);
  }
  /// The same records, and a hash store of `entries`.
  std::shared_ptr<const ListedThreats> WithHashes(const std::vector<signatures::HashEntry>& entries) {
    auto hashes = std::make_shared<signatures::HashStore>();
    // The entries pass through the encoder and Adopt, so the store is filled from its encoded form
    // and not by setting its contents directly.
    EXPECT_TRUE(hashes->Adopt(signatures::ViewOfBytes(signatures::EncodeHashStore(entries).value())).ok());
    return std::make_shared<ListedThreats>(store_, std::move(hashes));
  }
  std::shared_ptr<const ListedThreats> threats;

 private:
  static constexpr const char* kPath = "C:\\Kestrix\\Signature.ZEQGuard";
  platform::fake::FakePlatform fake_;
  std::shared_ptr<const signatures::ModSignature> store_;
};

// The defaults describe a file that was judged and allowed but not remembered.
struct Expected {
  GuardAnswer answer = GuardAnswer::Allow;
  Unjudged unjudged = Unjudged::None;
  bool remembered = false;
};

struct Case {
  const char* name;
  /// The file as the request first shows it; `guard` lets a case's hooks change it.
  std::function<void(FakeGuardFile&, FakeExecGuard& guard, std::shared_ptr<FakeGuardFile>& self)> setUp;
  Expected expected;
  /// The guard's list is replaced while the request is judged.
  bool listReplaced = false;
};

FakeGuardFile ProgramFile(unsigned seed, bool administratorsOnly) {
  FakeGuardFile file;
  file.path = "/opt/app/program";
  file.content = Program(seed);
  // The verdict's identity is compared with this pair, so a case whose file is built by other
  // means must keep it.
  file.identity = {1, 42};
  file.onlyAdministratorsWrite = administratorsOnly;
  return file;
}

// A read where none is expected turns the verdict into ContentUnreadable.
const base::Error kMustNotRead = base::Error::Runtime(base::errc::PermissionDenied);

TEST(GuardJudgeTest, VerdictsAndWhatTheSystemMayRemember) {
  const Listing listing({{"Trojan.Kx.Listed", FingerprintOf(Program(kListed))},
                         // Ignored by the guard: it would name every short file.
                         {"Trojan.Kx.Short", NoSampleFingerprint()}});
  // User files and root's files are kept clean in two ways. For a user's file the judge holds off
  // writers, and a verdict reached without an unbroken hold is not remembered. For root's file no
  // hold remains; the content is read a second time, and the verdict is kept only if both readings
  // agree.
  const Case cases[] = {
      {"listed program written by root only",
       [](FakeGuardFile& f, auto&, auto&) { f = ProgramFile(kListed, true); },
       {GuardAnswer::Deny, Unjudged::None, false}},
      {"listed program of a user, writers held",
       [](FakeGuardFile& f, auto&, auto&) { f = ProgramFile(kListed, false); },
       {GuardAnswer::Deny, Unjudged::None, false}},
      {"clean program written by root only",
       [](FakeGuardFile& f, auto&, auto&) { f = ProgramFile(kClean, true); },
       {GuardAnswer::Allow, Unjudged::None, true}},
      {"clean program of a user, writers held",
       [](FakeGuardFile& f, auto&, auto&) { f = ProgramFile(kClean, false); },
       {GuardAnswer::Allow, Unjudged::None, true}},
      {"clean program of a user being written",
       [](FakeGuardFile& f, auto&, auto&) {
         f = ProgramFile(kClean, false);
         // The file is still allowed, since nothing listed was found, but the writer could change
         // it after the read, so the verdict must not be kept.
         f.hold = WriterHold::WriterPresent;
       },
       {GuardAnswer::Allow, Unjudged::None, false}},
      {"clean program of a user where writers cannot be held",
       [](FakeGuardFile& f, auto&, auto&) {
         f = ProgramFile(kClean, false);
         f.hold = WriterHold::Unavailable;
       },
       {GuardAnswer::Allow, Unjudged::None, false}},
      {"listed program of a user being written",
       [](FakeGuardFile& f, auto&, auto&) {
         f = ProgramFile(kListed, false);
         f.hold = WriterHold::WriterPresent;
       },
       {GuardAnswer::Deny, Unjudged::None, false}},
      {"a writer opens the user's file while it is read",
       [](FakeGuardFile& f, FakeExecGuard& guard, std::shared_ptr<FakeGuardFile>& self) {
         f = ProgramFile(kClean, false);
         // The writer arrives during the read, after the file looked free of writers. The hold is
         // lost, and the clean verdict counts for this one request only.
         f.beforeRead = [&guard, &self](int) { guard.OpenForWriting(*self); };
       },
       {GuardAnswer::Allow, Unjudged::None, false}},
      {"not a regular file: never read",
       [](FakeGuardFile& f, auto&, auto&) {
         // Carries listed content on purpose: the file is allowed because it is not regular, and a
         // read would turn the result into ContentUnreadable.
         f = ProgramFile(kListed, false);
         f.regular = false;
         f.readFailure = kMustNotRead;
       },
       {GuardAnswer::Allow, Unjudged::None, true}},
      {"shorter than the first sample: never read",
       [](FakeGuardFile& f, auto&, auto&) {
         f = ProgramFile(kListed, false);
         // One byte below the first sample position is the longest file from which no sample can
         // be taken. With no hash entries in this list, nothing could match it, so it is allowed
         // and remembered without a read or a lasting hold.
         f.content.resize(signatures::kSamplePositions.front() - 1);
         f.readFailure = kMustNotRead;
       },
       {GuardAnswer::Allow, Unjudged::None, true}},
      {"short when first seen, grown into a listed program before the verdict was kept",
       [](FakeGuardFile& f, auto&, std::shared_ptr<FakeGuardFile>& self) {
         f = ProgramFile(kListed, false);
         f.content.resize(100);
         // Grown behind the system's back: its modification came before the mark.
         f.beforeFacts = [&self](int callsBefore) {
           // The count starts at 0, so 1 is the second time the facts are asked for. The first
           // answer shows 100 bytes; by the second the file is a whole listed program. Only a
           // judge that asks again after marking the file as remembered notices this and denies
           // it.
           if (callsBefore == 1) self->content = Program(kListed);
         };
       },
       {GuardAnswer::Deny, Unjudged::None, false}},
      {"facts cannot be read",
       [](FakeGuardFile& f, auto&, auto&) {
         f = ProgramFile(kListed, true);
         // The judge learns nothing about the file here, so the identity check further down leaves
         // this case out.
         f.factsFailure = base::Error::Runtime(base::errc::PathFileAccessError);
       },
       {GuardAnswer::Allow, Unjudged::FactsUnreadable, false}},
      {"content cannot be read",
       [](FakeGuardFile& f, auto&, auto&) {
         f = ProgramFile(kListed, false);
         // An unreadable file is let through but reported as unjudged and not remembered, so the
         // next request for it is judged afresh.
         f.readFailure = base::Error::Runtime(base::errc::PathFileAccessError);
       },
       {GuardAnswer::Allow, Unjudged::ContentUnreadable, false}},
      {"root's file turned listed between the read and the kept verdict",
       [](FakeGuardFile& f, auto&, std::shared_ptr<FakeGuardFile>& self) {
         f = ProgramFile(kClean, true);
         f.beforeRead = [&self](int readsBefore) {
           // The hook runs before each read and swaps the content ahead of the second one. The
           // first reading finds clean bytes and the second finds the listed program, so the
           // verdict turns from Allow to Deny.
           if (readsBefore == 1) self->content = Program(kListed);
         };
       },
       {GuardAnswer::Deny, Unjudged::None, false}},
      {"root's file changed to other clean content in between",
       [](FakeGuardFile& f, auto&, std::shared_ptr<FakeGuardFile>& self) {
         f = ProgramFile(kClean, true);
         f.beforeRead = [&self](int readsBefore) {
           // Both readings are clean, but they differ, which shows that the file was changing. It
           // is allowed, yet the verdict is not kept.
           if (readsBefore == 1) self->content = Program(kOtherClean);
         };
       },
       {GuardAnswer::Allow, Unjudged::None, false}},
      {"all samples zero: the fingerprint every short file shares is not listed",
       [](FakeGuardFile& f, auto&, auto&) {
         f = ProgramFile(kClean, true);
         // Long enough to be sampled, but its samples give the fingerprint that the
         // Trojan.Kx.Short record carries. Were that record used, this harmless file would be
         // denied.
         f.content.assign(30000, 0);
       },
       {GuardAnswer::Allow, Unjudged::None, true}},
      {"clean program while the list is replaced",
       [](FakeGuardFile& f, auto&, auto&) { f = ProgramFile(kClean, false); },
       {GuardAnswer::Allow, Unjudged::None, false},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeExecGuard guard;
    // The file is added empty and filled in by setUp through the reference. The hooks can thus
    // capture the shared pointer, which lives until the end of the round and so outlasts the
    // judging.
    std::shared_ptr<FakeGuardFile> file = guard.AddFile({});
    c.setUp(*file, guard, file);
    const auto number = guard.Ask(GuardAccess::Execute, 500, file);
    ASSERT_TRUE(number.has_value());
    // A wait of zero is enough because Ask has already queued the request.
    auto requests = guard.Wait(std::chrono::milliseconds(0));
    ASSERT_TRUE(requests.ok());
    ASSERT_EQ(requests->size(), 1u);

    // The last argument tells the judge whether its list is still the current one. Returning false
    // leaves the answer at Allow but keeps the verdict from being remembered, since the new list
    // might name the file.
    const GuardVerdict verdict =
        JudgeRequest(guard, *requests->front(), *listing.threats, [&] { return !c.listReplaced; });
    EXPECT_EQ(verdict.answer, c.expected.answer);
    EXPECT_EQ(verdict.unjudged, c.expected.unjudged) << verdict.failureText;
    EXPECT_EQ(verdict.remembered, c.expected.remembered);
    // The judge's own report and the guard's actual state are checked separately, so a mark that
    // was set and not withdrawn would show up here.
    EXPECT_EQ(guard.Remembers(*file), c.expected.remembered);
    // A hold outlives the judgment only to keep a remembered verdict of a user's file.
    EXPECT_EQ(guard.HoldCount(), c.expected.remembered && !file->onlyAdministratorsWrite && file->regular &&
                                         file->content.size() >= signatures::kSamplePositions.front()
                                     ? 1u
                                     : 0u);
    if (c.expected.answer == GuardAnswer::Deny) {
      EXPECT_EQ(verdict.threatName, "Trojan.Kx.Listed");
      // Also holds for the cases that swap the content midway: the reported fingerprint must come
      // from the listed content, not from the clean or short content seen first.
      EXPECT_EQ(verdict.fingerprint, FingerprintOf(Program(kListed)));
    }
    if (c.expected.unjudged != Unjudged::FactsUnreadable) {
      EXPECT_EQ(verdict.identity, (platform::FileIdentity{1, 42}));
    }
  }
}

// Shows how long a remembered verdict lasts. A clean file is judged once, a second request is
// answered without reaching the judge, and then one change is made. Merely opening root's file for
// writing does not end the verdict, while opening a user's file does.
TEST(GuardJudgeTest, ARememberedVerdictLastsUntilItsFileChanges) {
  const Listing listing({{"Trojan.Kx.Listed", FingerprintOf(Program(kListed))}});
  struct Change {
    const char* name;
    bool administratorsOnly;
    /// What ends the remembered verdict.
    std::function<void(FakeExecGuard&, FakeGuardFile&)> change;
    bool forgotten;
  };
  const Change changes[] = {
      {"root's file written", true,
       [](FakeExecGuard& g, FakeGuardFile& f) { g.Change(f, [](FakeGuardFile& x) { x.content = Program(kListed); }); },
       true},
      {"root's file opened for writing only", true, [](FakeExecGuard& g, FakeGuardFile& f) { g.OpenForWriting(f); },
       false},
      {"user's file written", false,
       [](FakeExecGuard& g, FakeGuardFile& f) { g.Change(f, [](FakeGuardFile& x) { x.content = Program(kListed); }); },
       true},
      // A shared writable mapping writes without any modification the system reports.
      {"user's file opened for writing", false, [](FakeExecGuard& g, FakeGuardFile& f) { g.OpenForWriting(f); }, true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    FakeExecGuard guard;
    auto file = guard.AddFile(ProgramFile(kClean, c.administratorsOnly));
    // Asks for Open, while the later requests ask for Execute: a verdict remembered for one kind
    // of access answers the other too.
    ASSERT_TRUE(guard.Ask(GuardAccess::Open, 500, file).has_value());
    auto requests = guard.Wait(std::chrono::milliseconds(0));
    ASSERT_TRUE(requests.ok() && requests->size() == 1);
    // With no callback given, the list counts as unchanged and the verdict can be remembered.
    EXPECT_TRUE(JudgeRequest(guard, *requests->front(), *listing.threats, {}).remembered);
    EXPECT_FALSE(guard.Ask(GuardAccess::Execute, 501, file).has_value()) << "no request while remembered";
    c.change(guard, *file);
    // Ask returns a number only when a request has to be judged, so a value here means that the
    // remembered verdict is gone.
    EXPECT_EQ(guard.Ask(GuardAccess::Execute, 502, file).has_value(), c.forgotten);
  }
}

// With nothing to match against, reading is pointless, so even content that another list names is
// allowed and remembered unread. A list whose sole record is the fingerprint of short files counts
// as empty too, because that record is left out.
TEST(GuardJudgeTest, AnEmptyListReadsNothingAndRemembersEverything) {
  const Listing empty({});
  const Listing onlyShort({{"Trojan.Kx.Short", NoSampleFingerprint()}});
  for (const Listing* listing : {&empty, &onlyShort}) {
    EXPECT_TRUE(listing->threats->Empty());
    FakeExecGuard guard;
    FakeGuardFile program = ProgramFile(kListed, false);
    program.readFailure = kMustNotRead;
    auto file = guard.AddFile(program);
    ASSERT_TRUE(guard.Ask(GuardAccess::Execute, 500, file).has_value());
    auto requests = guard.Wait(std::chrono::milliseconds(0));
    ASSERT_TRUE(requests.ok() && requests->size() == 1);
    const GuardVerdict verdict = JudgeRequest(guard, *requests->front(), *listing->threats, {});
    EXPECT_EQ(verdict.answer, GuardAnswer::Allow);
    EXPECT_EQ(verdict.unjudged, Unjudged::None);
    EXPECT_TRUE(verdict.remembered);
  }
  // The dropped record is still counted, so a caller can tell a list with unusable records from
  // one that had none.
  EXPECT_EQ(onlyShort.threats->LeftOut(), 1u);
}

platform::Digest DigestOf(platform::DigestKind kind, const std::vector<uint8_t>& bytes) {
  return *platform::DigestOf(kind, std::span<const uint8_t>(bytes));
}

// This is 39 bytes long, and its entry below carries that size. The 10-byte script in a later case
// matches no entry's size and is therefore not read.
std::vector<uint8_t> ShortScript() { return Bytes("#!/bin/sh\necho listed by its MD5 alone\n"); }

// Adds digests to the list. The fingerprint is tried first, and a file is hashed only if its size
// equals that of an entry, so reading whole files is limited to real candidates. The size also
// decides whether a file too short for a fingerprint is read at all.
TEST(GuardJudgeTest, HashEntriesListFilesOfTheirSize) {
  constexpr unsigned kByHash = 21;
  Listing listing({{"Trojan.Kx.Listed", FingerprintOf(Program(kListed))}});
  const auto threats = listing.WithHashes({
      {DigestOf(platform::DigestKind::Sha256, Program(kByHash)), Program(kByHash).size(), "Trojan.Kx.BySha256"},
      {DigestOf(platform::DigestKind::Md5, ShortScript()), ShortScript().size(), "Trojan.Kx.ShortByMd5"},
  });
  struct HashCase {
    const char* name;
    std::function<void(FakeGuardFile&, FakeExecGuard&, std::shared_ptr<FakeGuardFile>&)> setUp;
    Expected expected;
    /// Deny: the threat's name, and whether a hash entry (not a record) listed it.
    std::string threat;
    // Compared with whether the verdict carries a digest, which tells a match by hash from one by
    // fingerprint.
    bool byHash = false;
  };
  const HashCase cases[] = {
      {"listed by SHA-256, a user's file",
       [](FakeGuardFile& f, auto&, auto&) { f = ProgramFile(kByHash, false); },
       {GuardAnswer::Deny, Unjudged::None, false},
       "Trojan.Kx.BySha256",
       true},
      {"listed by SHA-256, root's file",
       [](FakeGuardFile& f, auto&, auto&) { f = ProgramFile(kByHash, true); },
       {GuardAnswer::Deny, Unjudged::None, false},
       "Trojan.Kx.BySha256",
       true},
      {"listed by fingerprint: the record decides, nothing hashed",
       [](FakeGuardFile& f, auto&, auto&) { f = ProgramFile(kListed, false); },
       {GuardAnswer::Deny, Unjudged::None, false},
       "Trojan.Kx.Listed",
       false},
      {"the listed size with other bytes: hashed, clean",
       [](FakeGuardFile& f, auto&, auto&) {
         f = ProgramFile(kByHash, false);
         // Flipping one bit of the last byte keeps the size, so the file is still a candidate and
         // gets hashed, but its digest no longer matches.
         f.content.back() ^= 1;
       },
       {GuardAnswer::Allow, Unjudged::None, true}},
      {"a size no entry has: only the fingerprint's bytes are read",
       [](FakeGuardFile& f, auto&, std::shared_ptr<FakeGuardFile>& self) {
         f = ProgramFile(kByHash, false);
         // One byte more than the entry's size. The hook makes every read after the first fail, so
         // a remembered Allow proves that no hash was attempted. A user's file is needed, as
         // root's would be read a second time anyway.
         f.content.push_back(0);
         f.beforeRead = [&self](int readsBefore) {
           if (readsBefore >= 1) self->readFailure = kMustNotRead;
         };
       },
       {GuardAnswer::Allow, Unjudged::None, true}},
      {"a short script listed by MD5 is not let go for its size",
       [](FakeGuardFile& f, auto&, auto&) {
         f = ProgramFile(kClean, false);
         f.content = ShortScript();
       },
       {GuardAnswer::Deny, Unjudged::None, false},
       "Trojan.Kx.ShortByMd5",
       true},
      {"a short file of a size no entry has is never read",
       [](FakeGuardFile& f, auto&, auto&) {
         f = ProgramFile(kClean, false);
         f.content = Bytes("#!/bin/sh\n");
         f.readFailure = kMustNotRead;
       },
       {GuardAnswer::Allow, Unjudged::None, true}},
      {"a candidate that cannot be read whole is let go unjudged",
       [](FakeGuardFile& f, auto&, std::shared_ptr<FakeGuardFile>& self) {
         f = ProgramFile(kByHash, false);
         f.beforeRead = [&self](int readsBefore) {
           // The fingerprint's read succeeds and the hash's read fails. Agreement in size alone is
           // not a match, so the file is allowed and reported as unjudged.
           if (readsBefore >= 1) self->readFailure = base::Error::Runtime(base::errc::PathFileAccessError);
         };
       },
       {GuardAnswer::Allow, Unjudged::ContentUnreadable, false}},
      {"a candidate that grows while it is hashed is never a match on part of it",
       [](FakeGuardFile& f, auto&, std::shared_ptr<FakeGuardFile>& self) {
         f = ProgramFile(kByHash, true);
         // After the fingerprint's read, as the hash's first read begins.
         f.beforeRead = [&self](int readsBefore) {
           // The extra byte arrives when the size has already been taken. The first bytes still
           // equal the listed program, but the file no longer does, so the judge must not settle
           // for their digest.
           if (readsBefore == 1) self->content.push_back('x');
         };
       },
       {GuardAnswer::Allow, Unjudged::ContentUnreadable, false}},
      {"root's file turned listed by hash between the read and the kept verdict",
       [](FakeGuardFile& f, auto&, std::shared_ptr<FakeGuardFile>& self) {
         f = ProgramFile(kByHash, true);
         f.content.back() ^= 1;
         f.beforeRead = [&self](int readsBefore) {
           // Read 0 takes the fingerprint and read 1 the hash, both from the altered bytes. The
           // listed program is put in place before read 2, which begins the second check of root's
           // file, so that check has to hash again to find it.
           if (readsBefore == 2) self->content = Program(kByHash);
         };
       },
       {GuardAnswer::Deny, Unjudged::None, false},
       "Trojan.Kx.BySha256",
       true},
  };
  for (const HashCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeExecGuard guard;
    std::shared_ptr<FakeGuardFile> file = guard.AddFile({});
    c.setUp(*file, guard, file);
    ASSERT_TRUE(guard.Ask(GuardAccess::Execute, 500, file).has_value());
    auto requests = guard.Wait(std::chrono::milliseconds(0));
    ASSERT_TRUE(requests.ok() && requests->size() == 1);
    const GuardVerdict verdict = JudgeRequest(guard, *requests->front(), *threats, {});
    EXPECT_EQ(verdict.answer, c.expected.answer);
    EXPECT_EQ(verdict.unjudged, c.expected.unjudged) << verdict.failureText;
    EXPECT_EQ(verdict.remembered, c.expected.remembered);
    EXPECT_EQ(guard.Remembers(*file), c.expected.remembered);
    // An Allow case leaves its threat at the default, so this also checks that no name is reported
    // for a file that was let through.
    EXPECT_EQ(verdict.threatName, c.threat);
    EXPECT_EQ(verdict.digest.has_value(), c.byHash);
    // These cases use regular files throughout, so the condition on that is dropped here; a short
    // file still keeps no hold.
    EXPECT_EQ(guard.HoldCount(), c.expected.remembered && !file->onlyAdministratorsWrite &&
                                         file->content.size() >= signatures::kSamplePositions.front()
                                     ? 1u
                                     : 0u);
  }
}

}  // namespace
}  // namespace protection::guard_judge_test
