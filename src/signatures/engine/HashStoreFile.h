// The hash store file `Hashes.kxh`: its layout, the checksum that guards it, and the
// encoder that writes a set of entries in that layout.
//
// Little-endian throughout. A 128-byte header, then part A (what a lookup reads) and
// part B (the threat names, read only for a match), each section starting on a
// multiple of 8 bytes (zero padding between):
//
//   header   "KXHASHES", version 1, header bytes 128, file bytes (u64), name count,
//            name bytes, then for MD5, SHA-1 and SHA-256 three counts (u32): entries
//            with a size, how many of those have a size of 4 GiB or more, entries of
//            any size; a zero u32; the checksums of part A, of part B and of the
//            header's first 88 bytes (u64 each); zeros to byte 128.
//   part A   for each kind in that order: the sizes under 4 GiB (u32, ascending), the
//            larger sizes (u64, ascending), the digests of the sized entries in the
//            same order (equal sizes by digest, bytewise), the digests of the entries
//            of any size (ascending).
//   part B   for each kind: the name number of each sized entry (u32), then of each
//            entry of any size (u32); the start of each name in the name bytes (u32,
//            one more than there are names, the last one the length); the name bytes
//            (UTF-8, not terminated).
//
// Sorted by size, a file's size alone tells whether an entry can match it, and only
// part A's 4 bytes of size per entry are read for that.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "base/LargeBuffer.h"
#include "platform/Digests.h"

namespace signatures {

inline constexpr std::string_view kHashStoreFileName = "Hashes.kxh";

inline constexpr std::array<char, 8> kHashStoreMagic = {'K', 'X', 'H', 'A', 'S', 'H', 'E', 'S'};
inline constexpr uint32_t kHashStoreVersion = 1;
inline constexpr size_t kHashStoreHeaderBytes = 128;

/// The largest file size an entry may name: the largest a file can have.
inline constexpr uint64_t kMaxListedSize = (uint64_t{1} << 63) - 1;
/// Sizes from this one on are stored in 64 bits, smaller ones in 32.
inline constexpr uint64_t kFirstLargeSize = uint64_t{1} << 32;

/// A store's numbers, read from bytes of any alignment (the file is little-endian,
/// as are the machines the program runs on).
inline uint32_t LoadU32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}
inline uint64_t LoadU64(const uint8_t* at) {
  uint64_t value;
  std::memcpy(&value, at, 8);
  return value;
}

/// One entry: the digest of a listed file, its size (none: any size) and the threat name.
struct HashEntry {
  platform::Digest digest;
  std::optional<uint64_t> size;
  std::string name;
};

/// An entry whose name lives elsewhere (a HashEntry, a list's bytes): a million of them
/// are written without a copy of each name.
struct HashEntryView {
  platform::Digest digest;
  std::optional<uint64_t> size;
  std::string_view name;
};

inline HashEntryView ViewOf(const HashEntry& entry) { return {entry.digest, entry.size, entry.name}; }

/// True when both name the same files: the same digest and the same size (or both any size).
template <class A, class B>
bool SameListing(const A& a, const B& b) {
  return a.digest == b.digest && a.size == b.size;
}

/// The order of the file: by kind, then sized before any size, then size, then digest.
template <class A, class B>
bool ListingBefore(const A& a, const B& b) {
  if (a.digest.kind != b.digest.kind) return a.digest.kind < b.digest.kind;
  if (a.size.has_value() != b.size.has_value()) return a.size.has_value();
  if (a.size != b.size) return *a.size < *b.size;
  return a.digest.bytes < b.digest.bytes;
}

/// Where each section of a store file lies, from its header.
struct HashStoreLayout {
  struct Kind {
    uint32_t sized = 0;
    uint32_t large = 0;  ///< of the sized entries, those of 4 GiB or more (the last ones)
    uint32_t any = 0;
    size_t smallSizes = 0;  ///< offsets of the sections in the file
    size_t largeSizes = 0;
    size_t digests = 0;
    size_t anyDigests = 0;
    size_t nameNumbers = 0;
    size_t anyNameNumbers = 0;
  };
  std::array<Kind, 3> kinds;
  uint32_t nameCount = 0;
  uint32_t nameBytes = 0;
  size_t nameStarts = 0;
  size_t names = 0;
  size_t partB = 0;  ///< where part A ends and part B begins
  uint64_t fileBytes = 0;
  uint64_t checksumA = 0;
  uint64_t checksumB = 0;
};

/// Why a store file is refused.
enum class StoreDamage {
  NotAStore,      ///< no store header (not our file)
  NewerVersion,   ///< written by a later version of the program
  Cut,            ///< shorter (or longer) than its header says: cut while copied or written
  HeaderDamaged,  ///< the header's own checksum fails
  Damaged,        ///< the content's checksum fails, or its order is broken
};

/// The words for a refused store, as the CLI and the boxes show them.
std::string_view StoreDamageText(StoreDamage damage);

/// The layout a header describes, checked against the file's size; the damage when
/// the header is not a store's or does not fit the file.
struct LayoutOrDamage {
  std::optional<HashStoreLayout> layout;
  StoreDamage damage = StoreDamage::NotAStore;
};
LayoutOrDamage ReadHashStoreLayout(std::span<const uint8_t> header, uint64_t fileBytes);

/// The checksum of the store's parts: four 64-bit lanes of multiply-rotate rounds over
/// 32-byte blocks, so that tens of megabytes are checked in a few milliseconds. It
/// finds damage, not forgery: the file is as trusted as the folder it is in.
class StoreChecksum {
 public:
  explicit StoreChecksum(uint64_t seed);
  void Add(std::span<const uint8_t> bytes);
  uint64_t Value() const;

 private:
  std::array<uint64_t, 4> lanes_;
  std::array<uint8_t, 32> pending_{};
  size_t pendingBytes_ = 0;
  uint64_t total_ = 0;
};

inline constexpr uint64_t kPartASeed = 0x4B58482D41ULL;
inline constexpr uint64_t kPartBSeed = 0x4B58482D42ULL;

/// The store file holding `entries` (in any order; entries that SameListing calls
/// equal must not repeat). Fails (6) when the counts or the names do not fit the
/// format's 32-bit fields.
base::Expected<base::LargeBuffer> EncodeHashStore(std::vector<HashEntryView> entries);
base::Expected<base::LargeBuffer> EncodeHashStore(const std::vector<HashEntry>& entries);

}  // namespace signatures
