// Fingerprint and digests of one open file, looked up in both stores.
#include "signatures/engine/DetectionService.h"

#include <array>

#include "signatures/engine/FileHashing.h"
#include "signatures/engine/Fingerprint.h"

namespace signatures {

DetectionService::DetectionService(const ModSignature& signatures, const HashStore& hashes)
    : signatures_(signatures), hashes_(hashes) {}

FileListings DetectionService::Check(platform::FileHandle& file) const {
  FileListings result;
  std::array<uint8_t, kFingerprintSpan> head;
  // A file read for its digests gives its first bytes on the way: one read serves both.
  HashCheck byHash = CheckByHash(hashes_, file, head);
  std::optional<size_t> headBytes;
  if (byHash.read && !byHash.failure) {
    headBytes = byHash.headBytes;
  } else if (auto got = file.ReadAt(0, head)) {
    headBytes = *got;
  } else {
    result.failure = got.error();
  }
  if (byHash.failure) result.failure = byHash.failure;
  if (headBytes) {
    result.fingerprint = FingerprintOfHead(std::span<const uint8_t>(head.data(), *headBytes));
    for (uint32_t index : signatures_.FindByFingerprint(result.fingerprint)) {
      result.listings.push_back({signatures_.ThreatNameOf(index), index, result.fingerprint, std::nullopt});
    }
  }
  for (HashMatch& match : byHash.matches) {
    result.listings.push_back({std::move(match.threatName), std::nullopt, {}, match.digest});
  }
  return result;
}

FileListings DetectionService::CheckAt(platform::Files& files, std::string_view path) const {
  auto file = platform::OpenFileAt(files, path);
  if (!file) {
    FileListings result;
    result.failure = file.error();
    return result;
  }
  return Check(**file);
}

}  // namespace signatures
