// The Linux guard in `kestrix-cli watch`.
#include "cli/WatchGuard.h"

#include <algorithm>
#include <thread>

#include "cli/GuardLines.h"
#include "cli/WatchEvents.h"
#include "events/engine/OutcomeEvents.h"
#include "protection/engine/ListedThreats.h"

namespace cli {
namespace {

// Upper bound of one Serve call, so that the caller gets control back soon even when its own
// deadline is far off.
constexpr auto kLongestServe = std::chrono::milliseconds(100);
constexpr auto kLookInterval = std::chrono::milliseconds(500);

// The hint about root is added only to a permission error; other errors keep their own text.
std::string WhyText(const base::Error& error) {
  return error.number == base::errc::PermissionDenied ? error.text + ", it needs root (CAP_SYS_ADMIN)" : error.text;
}

}  // namespace

WatchGuard::WatchGuard(Context& context, signatures::ModSignature& store,
                       std::shared_ptr<const signatures::HashStore> hashes, protection::KeepFileRule keepFile)
    : context_(context), store_(store), hashes_(std::move(hashes)), response_(context.platform, std::move(keepFile)) {}

WatchGuard::~WatchGuard() { Finish(); }

// The guard is stopped before the last notes are taken, so none can be added behind them.
// Resetting guard_ makes a second call return at once, as when the destructor runs after an
// explicit Finish.
void WatchGuard::Finish() {
  if (!guard_) return;
  guard_->Stop();
  for (const protection::GuardNote& note : guard_->TakeNotes(Clock::now())) Handle(note);
  guard_.reset();
}

// Returns false with guard_ null both when the kernel guard cannot be opened and when no root
// could be marked. Serve and Relist allow for that state.
bool WatchGuard::Start(const std::vector<std::string>& paths) {
  platform::Platform& platform = context_.platform;
  auto kernel = platform.OpenExecGuard();
  if (!kernel) {
    context_.Err("kestrix-cli watch: listed programs cannot be blocked before they run here (fanotify: " +
                 WhyText(kernel.error()) + "); they are ended after they start");
    return false;
  }
  // Everything this program reads for the guard is read before the first mark, and the
  // guard answers before it: its own files may lie on a guarded file system.
  nextLook_ = Clock::now() + kLookInterval;
  // The guard gets its own copy because the poll's store_ can be loaded again in place while the
  // guard's threads read. A failed load is reported, but does not keep the guard from starting.
  auto listed = std::make_shared<signatures::ModSignature>(platform.files(), platform.system(), store_.DatabasePath());
  if (auto loaded = listed->LoadSignatures(); !loaded) context_.Err(signatures::LoadFailureText(loaded.error()));
  // Kept before the pointer is moved on, so that a later Relist without a new database can reuse
  // it.
  listed_ = listed;
  auto threats = std::make_shared<protection::ListedThreats>(std::move(listed), hashes_);
  if (threats->LeftOut() > 0) {
    context_.Err("kestrix-cli watch: " + std::to_string(threats->LeftOut()) + " records name " +
                 protection::NoSampleFingerprint() +
                 ", the fingerprint of every short or empty file; the guard blocks nothing by them");
  }
  everything_ = paths.empty();
  const std::vector<std::string> roots = everything_ ? platform.files().DriveRoots() : paths;
  guard_ = std::make_unique<protection::BlockingGuard>(std::move(*kernel), platform.processes().CurrentProcessId(),
                                                       settings_);
  // The list is set first, then the guard is started, and only then are roots marked. A fanotify
  // permission request holds the opening program until it is answered, so a mark without a running
  // guard could stall this process too.
  guard_->SetListed(std::move(threats));
  guard_->Start();

  const platform::GuardScope scope = everything_ ? platform::GuardScope::FileSystem : platform::GuardScope::Mount;
  size_t guarded = 0;
  for (const std::string& root : roots) {
    // Entered even if marking fails below; otherwise GuardNewFileSystems would try the same root
    // and repeat its message at each look.
    roots_.insert(root);
    if (auto marked = guard_->Guard(root, scope); !marked) {
      context_.Err("kestrix-cli watch: " + root + " cannot be guarded before programs run (" + WhyText(marked.error()) +
                   "); listed programs there are ended after they start");
    } else {
      ++guarded;
    }
  }
  if (guarded == 0) {
    guard_->Stop();
    guard_.reset();
    return false;
  }
  return true;
}

// A deadline 2 s away is cut to 100 ms, so the caller must call again until its own time is
// reached. Without a guard the call sleeps for the same span, which keeps the caller's loop from
// spinning.
void WatchGuard::Serve(Clock::time_point until) {
  until = std::min(until, Clock::now() + kLongestServe);
  if (!guard_) {
    std::this_thread::sleep_until(until);
    return;
  }
  for (const protection::GuardNote& note : guard_->TakeNotes(until)) Handle(note);
  if (Clock::now() >= nextLook_) {
    nextLook_ = Clock::now() + kLookInterval;
    // With explicit paths the set of roots is fixed, so new mounts are ignored.
    if (everything_) GuardNewFileSystems();
  }
}

// Blocks and late finds go through response_ and become events; every other kind becomes text on
// standard error. found_ and failed_ are only ever set, never cleared, so they describe the whole
// run.
void WatchGuard::Handle(const protection::GuardNote& note) {
  using Kind = protection::GuardNote::Kind;
  if (note.kind == Kind::Blocked || note.kind == Kind::FoundAfterAllowed) {
    const protection::BlockReport report = response_.Handle(note);
    found_ = true;
    // A file blocked again after it was dealt with gets no second line or event. A late find is
    // still published, since its report also tells which programs were ended.
    if (report.handledBefore && note.kind == Kind::Blocked) return;
    failed_ = failed_ || BlockFailed(report);
    PublishOutcome(context_, events::BlockEvent(report), BlockLine(report));
    return;
  }
  // Dropped notes and requests let go unchecked are reported without counting as a failure.
  if (note.kind == Kind::GuardFailed) failed_ = true;
  context_.Err(NoteText(note, settings_.deadline));
}

void WatchGuard::GuardNewFileSystems() {
  for (const std::string& root : context_.platform.files().DriveRoots()) {
    // insert tells whether the root is new, so each one is tried and reported at most once.
    if (!roots_.insert(root).second) continue;
    if (auto marked = guard_->Guard(root, platform::GuardScope::FileSystem); !marked) {
      context_.Err("kestrix-cli watch: " + root + " cannot be guarded before programs run (" + WhyText(marked.error()) +
                   "); listed programs there are ended after they start");
    }
  }
}

// A null `listed` keeps the database copy in use, but `hashes` always replaces the store, so the
// caller passes the current one even if only the database changed. Both go into a fresh
// ListedThreats that is handed over whole, instead of altering the one the guard holds.
void WatchGuard::Relist(std::shared_ptr<const signatures::ModSignature> listed,
                        std::shared_ptr<const signatures::HashStore> hashes) {
  if (listed) listed_ = std::move(listed);
  hashes_ = std::move(hashes);
  if (guard_) guard_->SetListed(std::make_shared<protection::ListedThreats>(listed_, hashes_));
}

}  // namespace cli
