// The hash store as the scan and the guard use it: `Hashes.kxh` mapped into memory
// and checked whole before any of it is used, then looked up by file size and digest.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "platform/Digests.h"
#include "platform/Files.h"
#include "signatures/engine/HashStoreFile.h"

namespace signatures {

/// A set of digest kinds, one bit per platform::DigestKind.
using DigestKinds = uint8_t;
constexpr DigestKinds KindBit(platform::DigestKind kind) {
  return static_cast<DigestKinds>(1u << static_cast<int>(kind));
}

/// One entry that lists a file.
struct HashMatch {
  platform::Digest digest;
  /// The entry names any size (`*`), not the file's own.
  bool anySize = false;
  std::string threatName;
};

/// The entries of a store counted by kind.
struct HashCounts {
  uint64_t sized = 0;
  uint64_t any = 0;
};

/// The store path of a data folder: `Hashes.kxh` beside the signature database.
std::string HashStorePathBeside(platform::Files& files, std::string_view databasePath);

class HashStore {
 public:
  HashStore() = default;
  HashStore(const HashStore&) = delete;
  HashStore& operator=(const HashStore&) = delete;

  /// Loads the store at `path`, dropping what was held before. A missing file is an
  /// empty store. The file is opened once, without following a link: a link, folder,
  /// device or pipe there is refused (75). Its bytes are mapped and checked whole
  /// (header, size, both checksums, the order of the sizes) before any is used: a
  /// store cut short or damaged is refused (LoadFailure says why) and the store stays
  /// empty, never half used.
  base::Expected<void> Load(platform::Files& files, std::string_view path);

  /// Takes a store file's bytes already in memory (tests, the fuzzer, a store just
  /// written), checked as Load checks them.
  base::Expected<void> Adopt(std::unique_ptr<platform::FileView> view);

  bool Empty() const { return entries_ == 0; }
  uint64_t EntryCount() const { return entries_; }
  HashCounts Counts(platform::DigestKind kind) const;
  /// True when some entry names any size: every file is then a candidate.
  bool HasAnySize() const;

  /// The kinds of digest that could list a file of `size` bytes: those of the entries
  /// with that size and of those of any size. None: the file need not be read.
  DigestKinds KindsForSize(uint64_t size) const;

  /// Every entry that lists a file of `size` bytes with `digest`: the one of its size,
  /// then the one of any size.
  std::vector<HashMatch> Find(const platform::Digest& digest, uint64_t size) const;

  /// True when an entry lists exactly this digest with this size (none: any size).
  bool Contains(const platform::Digest& digest, std::optional<uint64_t> size) const;

  /// Every entry, in the file's order (by kind MD5, SHA-1, SHA-256; sized ones by
  /// size, then those of any size).
  void ForEach(
      const std::function<void(const platform::Digest&, std::optional<uint64_t>, std::string_view)>& visit) const;

  /// Every entry as a list (for a rewrite of the store).
  std::vector<HashEntry> Entries() const;

 private:
  std::span<const uint8_t> Bytes() const;
  std::string_view NameOf(uint32_t number) const;
  // The range of sized entries of `kind` with exactly `size` bytes.
  std::pair<uint32_t, uint32_t> SizeRange(int kind, uint64_t size) const;
  std::optional<uint32_t> FindDigest(size_t offset, uint32_t first, uint32_t last, size_t length,
                                     const platform::Digest& digest) const;
  base::Expected<void> Check(platform::FileHandle* file);
  void Clear();

  std::unique_ptr<platform::FileView> view_;
  HashStoreLayout layout_;
  uint64_t entries_ = 0;
  // For each kind, every 64th of the sizes under 4 GiB: a search by size begins in this
  // small table, which stays in the processor's cache, and ends in one block of 64.
  std::array<std::vector<uint32_t>, 3> samples_;
};

/// Bytes in memory as a file's view (for HashStore::Adopt).
std::unique_ptr<platform::FileView> ViewOfBytes(std::vector<uint8_t> bytes);
std::unique_ptr<platform::FileView> ViewOfBytes(base::LargeBuffer bytes);

/// The text of a failure of Load: the path, then why ("…/Hashes.kxh: its content is
/// damaged; it is not used. Import the lists again or remove the file.").
std::string HashStoreFailureText(std::string_view path, const base::Error& error);

/// The Error that Load gives for a damaged store.
base::Error StoreDamageError(StoreDamage damage);

}  // namespace signatures
