// The hash store file: layout, checksum and encoder.
#include "signatures/engine/HashStoreFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string_view>

namespace signatures {
namespace {

// Turns a list of entries into the bytes of a store file, and a file's header back into the
// offsets of its sections. Both directions compute positions with PlaceSections from the counts
// alone, so the file holds no offsets and writer and reader agree as long as they share it. Part A
// holds the sizes and digests of all kinds, part B the name numbers, name starts and names.
// EncodeHashStore sorts, numbers the names, counts, places, fills and only then sums;
// ReadHashStoreLayout checks the header's sum before it uses a count. A change to placement,
// header fields or checksum changes the file format.
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr uint64_t kHeaderSeed = 0x4B58482D48ULL;
// Bytes of the header that its own checksum covers.
constexpr size_t kCheckedHeaderBytes = 88;

// Copies the value in the machine's own byte order; `at` need not be aligned.
void Store64(uint8_t* at, uint64_t value) { std::memcpy(at, &value, 8); }
void Store32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }

// Unsigned arithmetic wraps here by design. The old lane value passes through the multiplication
// as well, so the order of the inputs affects the sum.
uint64_t Round(uint64_t lane, uint64_t input) { return std::rotl(lane + input * kPrime2, 31) * kPrime1; }

// Rounds up to a multiple of 8: 13 becomes 20 and then 16, while 16 stays 16.
uint64_t Align8(uint64_t offset) { return (offset + 7) & ~uint64_t{7}; }

// The enum's values index the arrays of three, and PlaceSections casts the index back to a kind,
// so their numbering is part of the file format.
int KindIndex(platform::DigestKind kind) { return static_cast<int>(kind); }

// The layout of a file with these counts; offsets in 64 bits, so that no count can
// wrap them, whatever the width of size_t.
struct Offsets {
  struct Kind {
    // The first four lie in part A, the two for name numbers in part B.
    uint64_t smallSizes, largeSizes, digests, anyDigests, nameNumbers, anyNameNumbers;
  };
  std::array<Kind, 3> kinds;
  uint64_t partB, nameStarts, names, end;
};

// Lays the sections end to end, padding where the next one must start on a multiple of 8. Three
// SHA-1 entries with small sizes take 12 bytes of sizes, padded to 16, and 60 bytes of digests,
// padded to 64. Needs `large` <= `sized` for each kind, or the subtraction wraps.
Offsets PlaceSections(const std::array<HashStoreLayout::Kind, 3>& kinds, uint32_t nameCount, uint32_t nameBytes) {
  Offsets at{};
  uint64_t offset = kHashStoreHeaderBytes;
  for (int k = 0; k < 3; ++k) {
    const HashStoreLayout::Kind& kind = kinds[static_cast<size_t>(k)];
    const uint64_t length = platform::DigestLength(static_cast<platform::DigestKind>(k));
    Offsets::Kind& place = at.kinds[static_cast<size_t>(k)];
    place.smallSizes = offset;
    offset = Align8(offset + uint64_t{kind.sized - kind.large} * 4);
    place.largeSizes = offset;
    offset += uint64_t{kind.large} * 8;
    place.digests = offset;
    offset = Align8(offset + uint64_t{kind.sized} * length);
    place.anyDigests = offset;
    offset = Align8(offset + uint64_t{kind.any} * length);
  }
  // All sizes and digests end here, so a lookup that finds nothing needs no byte of part B.
  at.partB = offset;
  for (int k = 0; k < 3; ++k) {
    const HashStoreLayout::Kind& kind = kinds[static_cast<size_t>(k)];
    Offsets::Kind& place = at.kinds[static_cast<size_t>(k)];
    place.nameNumbers = offset;
    offset += uint64_t{kind.sized} * 4;
    place.anyNameNumbers = offset;
    offset = Align8(offset + uint64_t{kind.any} * 4);
  }
  at.nameStarts = offset;
  // The extra start marks the end of the last name; a store without names still has this one.
  offset = Align8(offset + (uint64_t{nameCount} + 1) * 4);
  at.names = offset;
  at.end = Align8(offset + nameBytes);
  return at;
}

}  // namespace

std::string_view StoreDamageText(StoreDamage damage) {
  // There is no default, so a compiler can warn when a new kind of damage has no text; `Damaged`
  // shares the return below.
  switch (damage) {
    case StoreDamage::NotAStore: return "not a hash store";
    case StoreDamage::NewerVersion: return "written by a newer version of Kestrix";
    case StoreDamage::Cut: return "cut short or run on: its size is not the one its header gives";
    case StoreDamage::HeaderDamaged: return "its header is damaged";
    case StoreDamage::Damaged: break;
  }
  return "its content is damaged";
}

LayoutOrDamage ReadHashStoreLayout(std::span<const uint8_t> header, uint64_t fileBytes) {
  LayoutOrDamage result;
  if (header.size() < kHashStoreHeaderBytes ||
      std::memcmp(header.data(), kHashStoreMagic.data(), kHashStoreMagic.size()) != 0) {
    // A file too short for a header counts as cut only if it begins with the magic bytes; if these
    // are wrong, or there are too few bytes to tell, it is not a store.
    result.damage = header.size() >= kHashStoreMagic.size() &&
                            std::memcmp(header.data(), kHashStoreMagic.data(), kHashStoreMagic.size()) == 0
                        ? StoreDamage::Cut
                        : StoreDamage::NotAStore;
    return result;
  }
  StoreChecksum own(kHeaderSeed);
  own.Add(header.subspan(0, kCheckedHeaderBytes));
  // The sum stands right behind the 88 bytes it covers, and is compared before any count is used
  // to place sections.
  if (own.Value() != LoadU64(header.data() + 88)) {
    result.damage = StoreDamage::HeaderDamaged;
    return result;
  }
  // Tested after the checksum, so that a damaged version number is reported as a damaged header
  // and not as another version.
  if (LoadU32(header.data() + 8) != kHashStoreVersion) {
    result.damage = StoreDamage::NewerVersion;
    return result;
  }
  HashStoreLayout layout;
  layout.fileBytes = LoadU64(header.data() + 16);
  layout.nameCount = LoadU32(header.data() + 24);
  layout.nameBytes = LoadU32(header.data() + 28);
  for (size_t k = 0; k < 3; ++k) {
    // Each kind takes 12 bytes from offset 32, so the third ends at 68, where the field that must
    // be zero begins.
    layout.kinds[k].sized = LoadU32(header.data() + 32 + k * 12);
    layout.kinds[k].large = LoadU32(header.data() + 36 + k * 12);
    layout.kinds[k].any = LoadU32(header.data() + 40 + k * 12);
  }
  layout.checksumA = LoadU64(header.data() + 72);
  layout.checksumB = LoadU64(header.data() + 80);
  // Set once for the plain returns that follow. It also stays set on success, so a caller must
  // look at `layout` before `damage`, as HashStore::Check does.
  result.damage = StoreDamage::HeaderDamaged;
  if (LoadU32(header.data() + 12) != kHashStoreHeaderBytes || LoadU32(header.data() + 68) != 0) return result;
  // The rest of the header is zero: no byte of the file goes unchecked.
  if (std::any_of(header.begin() + 96, header.begin() + kHashStoreHeaderBytes,
                  [](uint8_t byte) { return byte != 0; })) {
    return result;
  }
  for (const HashStoreLayout::Kind& kind : layout.kinds) {
    // Must come before PlaceSections, which subtracts `large` from `sized` without a check.
    if (kind.large > kind.sized) return result;
  }
  const Offsets at = PlaceSections(layout.kinds, layout.nameCount, layout.nameBytes);
  // Counts that do not add up to the header's own file size mean a bad header; only a header that
  // agrees with itself is compared with the real size, and a difference there means a cut or
  // overlong file.
  if (at.end != layout.fileBytes) return result;
  if (layout.fileBytes != fileBytes) {
    result.damage = StoreDamage::Cut;
    return result;
  }
  // Every offset is below the file's size, which the caller holds in memory.
  for (size_t k = 0; k < 3; ++k) {
    const Offsets::Kind& place = at.kinds[k];
    HashStoreLayout::Kind& kind = layout.kinds[k];
    kind.smallSizes = static_cast<size_t>(place.smallSizes);
    kind.largeSizes = static_cast<size_t>(place.largeSizes);
    kind.digests = static_cast<size_t>(place.digests);
    kind.anyDigests = static_cast<size_t>(place.anyDigests);
    kind.nameNumbers = static_cast<size_t>(place.nameNumbers);
    kind.anyNameNumbers = static_cast<size_t>(place.anyNameNumbers);
  }
  layout.partB = static_cast<size_t>(at.partB);
  layout.nameStarts = static_cast<size_t>(at.nameStarts);
  layout.names = static_cast<size_t>(at.names);
  // The only place that sets the layout, so every earlier return hands back damage alone.
  result.layout = layout;
  return result;
}

// Different starting values keep the lanes apart even when all four are fed the same words.
StoreChecksum::StoreChecksum(uint64_t seed) : lanes_{seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1} {}

// Works in blocks of 32 bytes and keeps the rest for the next call, so the sum is the same however
// the bytes are split. After 40 bytes, 8 are pending; 30 more fill that block with 24 and leave 6
// pending.
void StoreChecksum::Add(std::span<const uint8_t> bytes) {
  total_ += bytes.size();
  if (pendingBytes_ > 0) {
    const size_t taken = std::min(bytes.size(), pending_.size() - pendingBytes_);
    std::memcpy(pending_.data() + pendingBytes_, bytes.data(), taken);
    pendingBytes_ += taken;
    bytes = bytes.subspan(taken);
    // The block is still not full and all the input has been taken, so the lanes must wait.
    if (pendingBytes_ < pending_.size()) return;
    for (size_t lane = 0; lane < 4; ++lane) lanes_[lane] = Round(lanes_[lane], LoadU64(pending_.data() + lane * 8));
    pendingBytes_ = 0;
  }
  const uint8_t* at = bytes.data();
  // The end of the last whole block: for 70 bytes, 64 bytes on.
  const uint8_t* const end = at + bytes.size() / 32 * 32;
  uint64_t l0 = lanes_[0], l1 = lanes_[1], l2 = lanes_[2], l3 = lanes_[3];
  for (; at < end; at += 32) {
    l0 = Round(l0, LoadU64(at));
    l1 = Round(l1, LoadU64(at + 8));
    l2 = Round(l2, LoadU64(at + 16));
    l3 = Round(l3, LoadU64(at + 24));
  }
  lanes_ = {l0, l1, l2, l3};
  // Between 0 and 31 bytes are left. The buffer is empty at this point, so they can go to its
  // start.
  pendingBytes_ = static_cast<size_t>(bytes.data() + bytes.size() - at);
  if (pendingBytes_ > 0) std::memcpy(pending_.data(), at, pendingBytes_);
}

// Works on a copy of the state, so more bytes may be added afterwards.
uint64_t StoreChecksum::Value() const {
  uint64_t value =
      std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) + std::rotl(lanes_[3], 18);
  // Mixing in the total length makes it count towards the sum along with the bytes themselves.
  value ^= total_ * kPrime3;
  // Pending bytes have not reached the lanes, so they are mixed in here one at a time.
  for (size_t i = 0; i < pendingBytes_; ++i) value = std::rotl(value ^ (pending_[i] * kPrime3), 11) * kPrime1;
  value ^= value >> 33;
  value *= kPrime2;
  value ^= value >> 29;
  value *= kPrime3;
  value ^= value >> 32;
  return value;
}

base::Expected<base::LargeBuffer> EncodeHashStore(const std::vector<HashEntry>& entries) {
  std::vector<HashEntryView> views;
  views.reserve(entries.size());
  // The views refer to the caller's entries, which outlive the call; the finished file holds its
  // own copies.
  for (const HashEntry& entry : entries) views.push_back(ViewOf(entry));
  return EncodeHashStore(std::move(views));
}

base::Expected<base::LargeBuffer> EncodeHashStore(std::vector<HashEntryView> entries) {
  auto before = [](const HashEntryView& a, const HashEntryView& b) { return ListingBefore(a, b); };
  // A change merges entries already in order; only others need the sort.
  if (!std::is_sorted(entries.begin(), entries.end(), before)) std::sort(entries.begin(), entries.end(), before);
  // Slots hold an entry's index plus 1 in 32 bits, which just fits at this limit.
  if (entries.size() > UINT32_MAX) return base::Error::Runtime(base::errc::Overflow);

  // Each name once: lists often give one name to many entries. An open-addressing
  // table of entry numbers (+1; 0 is free) keeps a million names' lookups to a probe or
  // two in one block of memory.
  size_t slotCount = 16;
  while (slotCount < entries.size() * 2) slotCount *= 2;
  std::vector<uint32_t> slots(slotCount);
  std::vector<std::string_view> names;
  std::vector<uint32_t> numberOf(entries.size());
  uint64_t nameBytes = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string_view name = entries[i].name;
    size_t slot = std::hash<std::string_view>{}(name) & (slotCount - 1);
    while (slots[slot] != 0 && entries[slots[slot] - 1].name != name) slot = (slot + 1) & (slotCount - 1);
    if (slots[slot] == 0) {
      slots[slot] = static_cast<uint32_t>(i + 1);
      // Names are numbered by first appearance: entries named A, B, A get 0, 1, 0.
      numberOf[i] = static_cast<uint32_t>(names.size());
      names.push_back(name);
      nameBytes += name.size();
    } else {
      // The slot leads to the first entry with this name, whose number was set earlier in this
      // loop.
      numberOf[i] = numberOf[slots[slot] - 1];
    }
  }
  slots = {};
  // Name starts are 32-bit offsets, and the last of them is this total.
  if (nameBytes > UINT32_MAX) return base::Error::Runtime(base::errc::Overflow);

  std::array<HashStoreLayout::Kind, 3> kinds{};
  for (const HashEntryView& entry : entries) {
    HashStoreLayout::Kind& kind = kinds[static_cast<size_t>(KindIndex(entry.digest.kind))];
    if (!entry.size) {
      ++kind.any;
    } else {
      ++kind.sized;
      // Large entries are counted in `sized` as well; the small ones are the difference.
      if (*entry.size >= kFirstLargeSize) ++kind.large;
    }
  }
  const Offsets at = PlaceSections(kinds, static_cast<uint32_t>(names.size()), static_cast<uint32_t>(nameBytes));
  // Where size_t has 32 bits, a larger file would lose its upper bits in the cast; the round trip
  // shows that.
  if (static_cast<uint64_t>(static_cast<size_t>(at.end)) != at.end) return base::Error::Runtime(base::errc::Overflow);
  // Zero-filled, in huge pages where the system has them: a store of a million entries
  // is written without touching its pages one by one.
  base::LargeBuffer file(static_cast<size_t>(at.end));
  uint8_t* const out = file.data();

  // Runs on through all kinds without a reset, in step with the sorted entries, while `i` restarts
  // in each section.
  size_t next = 0;
  for (size_t k = 0; k < 3; ++k) {
    const HashStoreLayout::Kind& kind = kinds[k];
    const Offsets::Kind& place = at.kinds[k];
    const size_t length = platform::DigestLength(static_cast<platform::DigestKind>(k));
    for (uint32_t i = 0; i < kind.sized; ++i, ++next) {
      const HashEntryView& entry = entries[next];
      if (i < kind.sized - kind.large) {
        Store32(out + place.smallSizes + i * 4, static_cast<uint32_t>(*entry.size));
      } else {
        // Large sizes count from 0 in their own section: with 5 sized entries of which 2 are
        // large, entries 3 and 4 go to places 0 and 1.
        Store64(out + place.largeSizes + (i - (kind.sized - kind.large)) * 8, *entry.size);
      }
      std::memcpy(out + place.digests + uint64_t{i} * length, entry.digest.bytes.data(), length);
      Store32(out + place.nameNumbers + uint64_t{i} * 4, numberOf[next]);
    }
    for (uint32_t i = 0; i < kind.any; ++i, ++next) {
      std::memcpy(out + place.anyDigests + uint64_t{i} * length, entries[next].digest.bytes.data(), length);
      Store32(out + place.anyNameNumbers + uint64_t{i} * 4, numberOf[next]);
    }
  }
  uint32_t start = 0;
  for (size_t n = 0; n < names.size(); ++n) {
    Store32(out + at.nameStarts + n * 4, start);
    std::memcpy(out + at.names + start, names[n].data(), names[n].size());
    start += static_cast<uint32_t>(names[n].size());
  }
  // Closes the list with the total, which NameOf reads as the end of the last name.
  Store32(out + at.nameStarts + names.size() * 4, start);

  std::memcpy(out, kHashStoreMagic.data(), kHashStoreMagic.size());
  Store32(out + 8, kHashStoreVersion);
  Store32(out + 12, kHashStoreHeaderBytes);
  Store64(out + 16, at.end);
  Store32(out + 24, static_cast<uint32_t>(names.size()));
  Store32(out + 28, static_cast<uint32_t>(nameBytes));
  for (size_t k = 0; k < 3; ++k) {
    Store32(out + 32 + k * 12, kinds[k].sized);
    Store32(out + 36 + k * 12, kinds[k].large);
    Store32(out + 40 + k * 12, kinds[k].any);
  }
  // Sums come after every section is filled, over the same ranges and with the same seeds that
  // HashStore::Check uses.
  StoreChecksum partA(kPartASeed);
  partA.Add(file.bytes().subspan(kHashStoreHeaderBytes, static_cast<size_t>(at.partB) - kHashStoreHeaderBytes));
  StoreChecksum partB(kPartBSeed);
  partB.Add(file.bytes().subspan(static_cast<size_t>(at.partB)));
  Store64(out + 72, partA.Value());
  Store64(out + 80, partB.Value());
  // Has to be last: the 88 bytes it covers include the two sums just stored at 72 and 80.
  StoreChecksum header(kHeaderSeed);
  header.Add(file.bytes().subspan(0, kCheckedHeaderBytes));
  Store64(out + 88, header.Value());
  return file;
}

}  // namespace signatures
