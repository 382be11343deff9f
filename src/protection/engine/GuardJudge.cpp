// The verdict on one permission request.
#include "protection/engine/GuardJudge.h"

#include <array>
#include <cstdint>
#include <memory>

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

GuardVerdict Unread(GuardVerdict verdict, Unjudged why, const base::Error& error) {
  verdict.unjudged = why;
  verdict.failureText = error.text;
  return verdict;
}

GuardVerdict Denied(GuardVerdict verdict, std::string threatName, std::string fingerprint) {
  verdict.answer = GuardAnswer::Deny;
  verdict.threatName = std::move(threatName);
  verdict.fingerprint = std::move(fingerprint);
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
  if (facts->size < signatures::kSamplePositions.front()) {
    if (!remember(RememberUntil::Modified)) return verdict;
    auto again = request.Facts();
    if (again && again->size < signatures::kSamplePositions.front()) return verdict;
    // It grew before the verdict was remembered: judged by its content like any other.
    kernel.Forget(request);
    verdict.remembered = false;
    if (!again) return Unread(verdict, Unjudged::FactsUnreadable, again.error());
    facts = std::move(again);
  }

  const bool administratorsOnly = facts->onlyAdministratorsWrite;
  const WriterHold hold = administratorsOnly ? WriterHold::Unavailable : kernel.HoldWriters(request);
  auto head = std::make_unique<SampledHead>();
  if (auto read = ReadHead(request.File(), *head); !read) {
    if (hold == WriterHold::Held) kernel.ReleaseWriters(request);
    return Unread(verdict, Unjudged::ContentUnreadable, read.error());
  }
  std::string fingerprint = FingerprintOf(*head);
  if (auto threat = listed.Find(fingerprint)) {
    if (hold == WriterHold::Held) kernel.ReleaseWriters(request);
    return Denied(verdict, std::move(*threat), std::move(fingerprint));
  }

  if (administratorsOnly) {
    if (!remember(RememberUntil::Modified)) return verdict;
    // A write between the read and the remembered verdict dropped nothing: read again.
    auto reread = ReadHead(request.File(), *head);
    if (reread && FingerprintOf(*head) == fingerprint) return verdict;
    kernel.Forget(request);
    verdict.remembered = false;
    if (!reread) return Unread(verdict, Unjudged::ContentUnreadable, reread.error());
    fingerprint = FingerprintOf(*head);
    if (auto threat = listed.Find(fingerprint)) return Denied(verdict, std::move(*threat), std::move(fingerprint));
    return verdict;
  }
  if (hold == WriterHold::Held && !remember(RememberUntil::WriterOpens)) kernel.ReleaseWriters(request);
  return verdict;
}

}  // namespace protection
