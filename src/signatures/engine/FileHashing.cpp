// Reading a file once through its handle for its digests.
#include "signatures/engine/FileHashing.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace signatures {
namespace {

// Large enough that the system's read-ahead and the digest loops run at full speed,
// small enough to stay in the processor's cache.
constexpr size_t kChunk = 256 * 1024;

}  // namespace

base::Error ChangedWhileReadError() {
  return base::Error{base::errc::Custom, "its size changed while it was read", "HashFile"};
}

base::Expected<HashedFile> HashFile(platform::FileHandle& file, uint64_t size, DigestKinds kinds,
                                    std::span<uint8_t> head) {
  std::vector<std::unique_ptr<platform::Digester>> digesters;
  HashedFile hashed;
  for (platform::DigestKind kind : platform::kDigestKinds) {
    if ((kinds & KindBit(kind)) == 0) continue;
    auto digester = platform::CreateDigester(kind);
    if (!digester) return digester.error();
    digesters.push_back(std::move(*digester));
  }
  std::vector<uint8_t> chunk(static_cast<size_t>(std::clamp<uint64_t>(size + 1, 1, kChunk)));
  uint64_t offset = 0;
  for (;;) {
    auto got = file.ReadAt(offset, chunk);
    if (!got) return got.error();
    if (*got == 0) break;
    const std::span<const uint8_t> piece(chunk.data(), *got);
    for (auto& digester : digesters) digester->Update(piece);
    if (offset < head.size()) {
      const size_t copied = static_cast<size_t>(std::min<uint64_t>(head.size() - offset, *got));
      std::memcpy(head.data() + offset, chunk.data(), copied);
      hashed.headBytes = static_cast<size_t>(offset) + copied;
    }
    offset += *got;
    // More than the file held when the read began: it is growing; no need to read on.
    if (offset > size) return ChangedWhileReadError();
  }
  auto after = file.Size();
  if (!after) return after.error();
  if (offset != size || *after != size) return ChangedWhileReadError();
  hashed.size = offset;
  for (auto& digester : digesters) {
    auto digest = digester->Finish();
    if (!digest) return digest.error();
    hashed.digests.push_back(*digest);
  }
  return hashed;
}

HashCheck CheckByHash(const HashStore& store, platform::FileHandle& file, std::span<uint8_t> head) {
  HashCheck check;
  if (store.Empty()) return check;
  auto size = file.Size();
  if (!size) {
    check.failure = size.error();
    return check;
  }
  const DigestKinds kinds = store.KindsForSize(*size);
  if (kinds == 0) return check;
  check.read = true;
  auto hashed = HashFile(file, *size, kinds, head);
  if (!hashed) {
    check.failure = hashed.error();
    return check;
  }
  check.headBytes = hashed->headBytes;
  for (const platform::Digest& digest : hashed->digests) {
    for (HashMatch& match : store.Find(digest, hashed->size)) check.matches.push_back(std::move(match));
  }
  return check;
}

}  // namespace signatures
