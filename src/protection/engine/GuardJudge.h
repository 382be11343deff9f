// The verdict on one permission request: allow, or deny a listed file, and whether the
// system may remember a clean file so that it raises no further requests for it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Digests.h"
#include "platform/ExecGuard.h"
#include "protection/engine/ListedThreats.h"

namespace protection {

/// Why a request was allowed without a verdict on its file's content (the guard never
/// holds a program back for want of one).
enum class Unjudged {
  None,
  /// The system gave no facts for the file.
  FactsUnreadable,
  /// The file could not be read.
  ContentUnreadable,
  /// No verdict came within the guard's deadline.
  NoVerdictInTime,
  /// More requests waited for a verdict than the guard takes at once.
  Overloaded,
  /// Every checker is stuck in a read that has not ended within the deadline.
  ChecksStalled,
  /// The check failed inside (failureText says how).
  InternalError,
};

struct GuardVerdict {
  platform::GuardAnswer answer = platform::GuardAnswer::Allow;
  /// Deny: the first listed record's (or hash entry's) threat name, and the file's
  /// fingerprint.
  std::string threatName;
  std::string fingerprint;
  /// Deny by a hash entry: the digest it lists (no fingerprint record matched).
  std::optional<platform::Digest> digest;
  /// The file's identity, when its facts could be read.
  platform::FileIdentity identity;
  Unjudged unjudged = Unjudged::None;
  /// The failure's text (FactsUnreadable, ContentUnreadable, InternalError).
  std::string failureText;
  /// The system keeps the clean verdict.
  bool remembered = false;
};

/// Judges a request by its file's content, read through the request (never reopened by
/// name). Allowed at once, and remembered until the file is modified: what is not a
/// regular file, every file while no record can match, and a file shorter than the
/// first sample position (its fingerprint samples none of its bytes; its size is read
/// again once the verdict is remembered, since only a modification can grow it).
/// Otherwise the fingerprint decides, then the hash store: a file of a size some hash
/// entry has (or of any size, when an entry has any) is read whole through the request
/// for the kinds of digest those entries have, and a short file of such a size is not
/// let go for its size; a listed file is denied. A candidate that cannot be read whole
/// (or changes size while read) is allowed unjudged, never remembered. A clean file is
/// remembered only where no later change can go unseen: a file that only the system's
/// administrators may write (its content read again once the verdict is remembered, so
/// that a write in between is seen), or one whose writers were held while it was read
/// (the verdict keeps the hold; a later open for writing drops it). A file being written
/// now is judged for this request alone. `current` says whether `listed` is still the
/// guard's list: a verdict remembered under an older list is forgotten again.
GuardVerdict JudgeRequest(platform::ExecGuard& kernel, platform::GuardRequest& request, const ListedThreats& listed,
                          const std::function<bool()>& current);

}  // namespace protection
