// The verdict on one permission request.
#include "protection/engine/GuardJudge.h"

#include <array>
#include <cstdint>
#include <memory>

#include "signatures/engine/FileHashing.h"
#include "signatures/engine/Fingerprint.h"

namespace protection {
namespace {

using platform::GuardAnswer;
using platform::RememberUntil;
using platform::WriterHold;

struct SampledHead {
  std::array<uint8_t, signatures::kFingerprintSpan> bytes;
  size_t size = 0;
};

// The bytes the fingerprint can look at, up to the file's end.
base::Expected<void> ReadHead(platform::FileHandle& file, SampledHead& head) {
  head.size = 0;
  while (head.size < head.bytes.size()) {
    auto read = file.ReadAt(head.size, std::span<uint8_t>(head.bytes).subspan(head.size));
    if (!read) return read.error();
    if (*read == 0) break;
    head.size += *read;
  }
  return {};
}

std::string FingerprintOf(const SampledHead& head) {
  return signatures::FingerprintOfHead(std::span<const uint8_t>(head.bytes.data(), head.size));
}

// What a file's content is: its fingerprint, and the threat that lists it, if any.
struct Looked {
  std::string fingerprint;
  std::optional<std::string> threatName;
  std::optional<platform::Digest> digest;
};

// The fingerprint first; only a file no record lists and whose size a hash entry has
// is read whole (a big one may outlast the deadline: its program is then let go and,
// found listed, ended afterwards).
base::Expected<Looked> Look(platform::FileHandle& file, SampledHead& head, const ListedThreats& listed) {
  if (auto read = ReadHead(file, head); !read) return read.error();
  Looked looked;
  looked.fingerprint = FingerprintOf(head);
  looked.threatName = listed.Find(looked.fingerprint);
  if (looked.threatName || listed.Hashes() == nullptr) return looked;
  signatures::HashCheck check = signatures::CheckByHash(*listed.Hashes(), file);
  if (check.failure) return *check.failure;
  if (!check.matches.empty()) {
    looked.threatName = std::move(check.matches.front().threatName);
    looked.digest = check.matches.front().digest;
  }
  return looked;
}

GuardVerdict Unread(GuardVerdict verdict, Unjudged why, const base::Error& error) {
  verdict.unjudged = why;
  verdict.failureText = error.text;
  return verdict;
}

GuardVerdict Denied(GuardVerdict verdict, Looked looked) {
  verdict.answer = GuardAnswer::Deny;
  verdict.threatName = std::move(*looked.threatName);
  verdict.fingerprint = std::move(looked.fingerprint);
  verdict.digest = looked.digest;
  return verdict;
}

}  // namespace

GuardVerdict JudgeRequest(platform::ExecGuard& kernel, platform::GuardRequest& request, const ListedThreats& listed,
                          const std::function<bool()>& current) {
  GuardVerdict verdict;
  auto facts = request.Facts();
  if (!facts) return Unread(verdict, Unjudged::FactsUnreadable, facts.error());
  verdict.identity = facts->identity;
  // Settled once the verdict is remembered: a list replaced meanwhile forgets it again.
  auto remember = [&](RememberUntil until) {
    verdict.remembered = kernel.RememberClean(request, until).ok();
    if (verdict.remembered && current && !current()) {
      kernel.Forget(request);
      verdict.remembered = false;
    }
    return verdict.remembered;
  };

  if (!facts->regular || listed.Empty()) {
    remember(RememberUntil::Modified);
    return verdict;
  }
  // Too short for the fingerprint to sample a byte, and of no size a hash entry has.
  auto tooShort = [&](uint64_t size) {
    return size < signatures::kSamplePositions.front() && !listed.HashCandidate(size);
  };
  if (tooShort(facts->size)) {
    if (!remember(RememberUntil::Modified)) return verdict;
    auto again = request.Facts();
    if (again && tooShort(again->size)) return verdict;
    // It grew before the verdict was remembered: judged by its content like any other.
    kernel.Forget(request);
    verdict.remembered = false;
    if (!again) return Unread(verdict, Unjudged::FactsUnreadable, again.error());
    facts = std::move(again);
  }

  const bool administratorsOnly = facts->onlyAdministratorsWrite;
  const WriterHold hold = administratorsOnly ? WriterHold::Unavailable : kernel.HoldWriters(request);
  auto head = std::make_unique<SampledHead>();
  auto looked = Look(request.File(), *head, listed);
  if (!looked || looked->threatName) {
    if (hold == WriterHold::Held) kernel.ReleaseWriters(request);
    if (!looked) return Unread(verdict, Unjudged::ContentUnreadable, looked.error());
    return Denied(verdict, std::move(*looked));
  }

  if (administratorsOnly) {
    if (!remember(RememberUntil::Modified)) return verdict;
    // A write between the read and the remembered verdict dropped nothing: read again.
    auto again = Look(request.File(), *head, listed);
    if (again && !again->threatName && again->fingerprint == looked->fingerprint) return verdict;
    kernel.Forget(request);
    verdict.remembered = false;
    if (!again) return Unread(verdict, Unjudged::ContentUnreadable, again.error());
    if (again->threatName) return Denied(verdict, std::move(*again));
    return verdict;
  }
  if (hold == WriterHold::Held && !remember(RememberUntil::WriterOpens)) kernel.ReleaseWriters(request);
  return verdict;
}

}  // namespace protection
