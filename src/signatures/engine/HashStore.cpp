// The hash store: loading, checking and looking up `Hashes.kxh`.
#include "signatures/engine/HashStore.h"

#include <algorithm>
#include <cstring>

namespace signatures {
namespace {

// Holds one checked hash store and answers lookups by file size and digest. Load and Adopt both
// drop the old store, put a view of the new bytes in place and pass it to Check, which either
// accepts the whole store or clears everything. Check also fills the size samples, and SizeRange
// uses them to narrow a kind's entries to those of one size. FindDigest then searches that narrow
// range, and NameOf is asked for a name only once an entry is found. The lookups read straight
// from the view through the offsets in `layout_`, so view, layout, samples and entry count must
// change together.
constexpr uint32_t kSampleStep = 64;
// Part B is checked through reads of this size, so that the names stay out of the
// program's memory until a match asks for one.
constexpr size_t kReadChunk = 1 << 20;

// The first index in [first, last) whose value is not below `value` (`orEqual`: above
// it), values read by `at`.
template <typename At, typename Value>
uint32_t Bound(uint32_t first, uint32_t last, Value value, bool orEqual, At at) {
  // For values 5, 7, 7, 9 and a wanted 7, this ends at 1 without `orEqual` and at 3 with it, so
  // the two calls give the half-open range [1, 3) of equal values. When no value qualifies the
  // result is `last`, which callers must test before they read there.
  while (first < last) {
    const uint32_t middle = first + (last - first) / 2;
    const Value found = at(middle);
    if (found < value || (orEqual && found == value)) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return first;
}

// Owns the vector, so that the span from Bytes() stays valid for as long as the view lives.
class BufferView final : public platform::FileView {
 public:
  explicit BufferView(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::span<const uint8_t> Bytes() const override { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// The same ownership for a LargeBuffer, the type that EncodeHashStore returns, so a store just
// written can be adopted without a copy into a vector.
class LargeBufferView final : public platform::FileView {
 public:
  explicit LargeBufferView(base::LargeBuffer bytes) : bytes_(std::move(bytes)) {}
  std::span<const uint8_t> Bytes() const override { return bytes_.bytes(); }

 private:
  base::LargeBuffer bytes_;
};

}  // namespace

std::unique_ptr<platform::FileView> ViewOfBytes(std::vector<uint8_t> bytes) {
  return std::make_unique<BufferView>(std::move(bytes));
}

std::unique_ptr<platform::FileView> ViewOfBytes(base::LargeBuffer bytes) {
  return std::make_unique<LargeBufferView>(std::move(bytes));
}

std::string HashStorePathBeside(platform::Files& files, std::string_view databasePath) {
  // No separator is added here, so the part kept in front of the file name must end with its own
  // or be empty.
  std::string path(databasePath.substr(0, platform::FileNameStart(files, databasePath)));
  path += kHashStoreFileName;
  return path;
}

base::Error StoreDamageError(StoreDamage damage) {
  // HashStoreFailureText compares the origin with this same "HashStore" to decide on its advice;
  // the two must change together.
  return base::Error{base::errc::Custom, std::string(StoreDamageText(damage)), "HashStore"};
}

std::string HashStoreFailureText(std::string_view path, const base::Error& error) {
  std::string text(path);
  text += ": ";
  // This error number is reported as a path that is no regular file, in place of the error's own
  // text.
  text += error.number == base::errc::PathFileAccessError
              ? std::string("not a regular file (a link, folder, device or pipe)")
              : error.text;
  text += "; it is not used.";
  if (error.origin == "HashStore") text += " Import the lists again, or remove the file.";
  return text;
}

// A zero entry count is what Find, Contains and ForEach test before they touch the bytes, so it
// must go with the view. The samples have to be emptied too, because Check appends to them.
void HashStore::Clear() {
  view_.reset();
  layout_ = {};
  entries_ = 0;
  for (auto& samples : samples_) samples.clear();
}

base::Expected<void> HashStore::Load(platform::Files& files, std::string_view path) {
  Clear();
  auto file = platform::OpenFileAt(files, path);
  if (!file) {
    // Clear has already run, so success here leaves a valid, empty store.
    if (file.error().number == base::errc::FileNotFound) return {};
    return file.error();
  }
  auto view = (*file)->Map();
  if (!view) return view.error();
  view_ = std::move(*view);
  // The view must be in place first, as Check reads through Bytes(); the open file is passed along
  // for reading part B.
  return Check(file->get());
}

base::Expected<void> HashStore::Adopt(std::unique_ptr<platform::FileView> view) {
  Clear();
  view_ = std::move(view);
  // Without a file handle, Check sums part B from the view itself. A null view counts as zero
  // bytes and is refused as not a store.
  return Check(nullptr);
}

std::span<const uint8_t> HashStore::Bytes() const { return view_ ? view_->Bytes() : std::span<const uint8_t>(); }

base::Expected<void> HashStore::Check(platform::FileHandle* file) {
  const std::span<const uint8_t> bytes = Bytes();
  // Clear drops the view that `bytes` points into, so each use of this must return at once.
  auto refuse = [this](StoreDamage damage) {
    Clear();
    return base::Expected<void>(StoreDamageError(damage));
  };
  // The header span is cut to the bytes there are, so a file shorter than a header can still be
  // judged; the true size goes separately, to be compared with the one the header gives.
  const LayoutOrDamage read =
      ReadHashStoreLayout(bytes.subspan(0, std::min(bytes.size(), kHashStoreHeaderBytes)), bytes.size());
  if (!read.layout) return refuse(read.damage);
  const HashStoreLayout& layout = *read.layout;

  // Part A is read whole now, and by every lookup after.
  view_->WillReadAll(kHashStoreHeaderBytes, layout.partB - kHashStoreHeaderBytes);
  StoreChecksum partA(kPartASeed);
  partA.Add(bytes.subspan(kHashStoreHeaderBytes, layout.partB - kHashStoreHeaderBytes));
  if (partA.Value() != layout.checksumA) return refuse(StoreDamage::Damaged);
  StoreChecksum partB(kPartBSeed);
  if (file == nullptr) {
    partB.Add(bytes.subspan(layout.partB));
  } else {
    std::vector<uint8_t> chunk(std::min(kReadChunk, bytes.size() - layout.partB));
    for (uint64_t offset = layout.partB; offset < bytes.size();) {
      // The last read is cut to what is left: a part B of 2.5 MiB is read as 1 MiB, 1 MiB and 0.5
      // MiB.
      const size_t wanted = static_cast<size_t>(std::min<uint64_t>(chunk.size(), bytes.size() - offset));
      auto got = file->ReadAt(offset, std::span<uint8_t>(chunk.data(), wanted));
      if (!got) {
        Clear();
        return got.error();
      }
      // No bytes before the expected end means that the file is now shorter than its mapped size;
      // without this test the loop would never end.
      if (*got == 0) return refuse(StoreDamage::Cut);
      // A read may give fewer bytes than wanted: the checksum does not depend on how the bytes are
      // divided among the calls.
      partB.Add(std::span<const uint8_t>(chunk.data(), *got));
      offset += *got;
    }
  }
  if (partB.Value() != layout.checksumB) return refuse(StoreDamage::Damaged);

  // The searches rely on the order of the sizes; a file that breaks it is not ours.
  for (size_t k = 0; k < 3; ++k) {
    const HashStoreLayout::Kind& kind = layout.kinds[k];
    const uint32_t small = kind.sized - kind.large;
    std::vector<uint32_t>& samples = samples_[k];
    // Room for every sample: 130 small sizes give 130 / 64 + 1 = 3, for entries 0, 64 and 128.
    samples.reserve(small / kSampleStep + 1);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < small; ++i) {
      const uint32_t size = LoadU32(bytes.data() + kind.smallSizes + size_t{i} * 4);
      // Equal sizes may follow each other, since many digests can share one size; only a step down
      // is refused.
      if (size < previous) return refuse(StoreDamage::Damaged);
      previous = size;
      if (i % kSampleStep == 0) samples.push_back(size);
    }
    // Starting from the threshold also refuses a size in the large section that belongs in the
    // small one, where SizeRange would look for it.
    uint64_t previousLarge = kFirstLargeSize;
    for (uint32_t i = 0; i < kind.large; ++i) {
      const uint64_t size = LoadU64(bytes.data() + kind.largeSizes + size_t{i} * 8);
      if (size < previousLarge || size > kMaxListedSize) return refuse(StoreDamage::Damaged);
      previousLarge = size;
    }
    // `sized` already includes the large ones. The count grows before the whole store has passed,
    // but a later refusal sets it back through Clear.
    entries_ += uint64_t{kind.sized} + kind.any;
  }
  layout_ = layout;
  return {};
}

HashCounts HashStore::Counts(platform::DigestKind kind) const {
  const HashStoreLayout::Kind& section = layout_.kinds[static_cast<size_t>(kind)];
  return {section.sized, section.any};
}

bool HashStore::HasAnySize() const {
  return std::any_of(layout_.kinds.begin(), layout_.kinds.end(),
                     [](const HashStoreLayout::Kind& kind) { return kind.any > 0; });
}

// Gives a half-open range of entry numbers that run through the small sizes and then the large
// ones, the numbering that the digests and name numbers of sized entries use. An equal pair means
// no entry.
std::pair<uint32_t, uint32_t> HashStore::SizeRange(int k, uint64_t size) const {
  const HashStoreLayout::Kind& kind = layout_.kinds[static_cast<size_t>(k)];
  const uint8_t* const bytes = Bytes().data();
  const uint32_t small = kind.sized - kind.large;
  if (size < kFirstLargeSize) {
    const auto wanted = static_cast<uint32_t>(size);
    const std::vector<uint32_t>& samples = samples_[static_cast<size_t>(k)];
    // The first sample not below the size: the first entry of that size lies in the
    // block before it, or is that sample itself.
    const auto block =
        static_cast<uint32_t>(std::lower_bound(samples.begin(), samples.end(), wanted) - samples.begin());
    // With 200 small sizes and samples 10, 20, 30, 40, a wanted 25 gives block 2 and a search of
    // entries 64 to 128. The extra 1 in `to` takes in entry 128, which is the answer when 30 is
    // wanted. Past the last sample, block 4 searches 192 to 199.
    const uint32_t from = block == 0 ? 0 : (block - 1) * kSampleStep;
    const uint32_t to = std::min(small, block * kSampleStep + 1);
    auto sizeAt = [&](uint32_t i) { return LoadU32(bytes + kind.smallSizes + size_t{i} * 4); };
    const uint32_t first = Bound(from, to, wanted, false, sizeAt);
    if (first >= small || sizeAt(first) != wanted) return {0, 0};
    // The end is sought up to `small`, not `to`, because entries of one size can run on over many
    // blocks.
    return {first, Bound(first, small, wanted, true, sizeAt)};
  }
  auto sizeAt = [&](uint32_t i) { return LoadU64(bytes + kind.largeSizes + size_t{i} * 8); };
  const uint32_t first = Bound(0, kind.large, size, false, sizeAt);
  if (first >= kind.large || sizeAt(first) != size) return {0, 0};
  // Large sizes are counted from 0 in their own section; adding `small` gives the shared
  // numbering. After 200 small sizes, large entries [3, 5) become [203, 205).
  return {small + first, small + Bound(first, kind.large, size, true, sizeAt)};
}

DigestKinds HashStore::KindsForSize(uint64_t size) const {
  DigestKinds kinds = 0;
  for (platform::DigestKind kind : platform::kDigestKinds) {
    const int k = static_cast<int>(kind);
    const HashStoreLayout::Kind& section = layout_.kinds[static_cast<size_t>(k)];
    // One entry of any size makes the digest kind needed whatever the size, so the search is
    // skipped.
    if (section.any > 0) {
      kinds |= KindBit(kind);
    } else if (section.sized > 0) {
      const auto range = SizeRange(k, size);
      if (range.first != range.second) kinds |= KindBit(kind);
    }
  }
  return kinds;
}

// Binary search over digests of `length` bytes each, which must ascend in memcmp order within
// [first, last). The result counts from the section's start, not from `first`, so it also indexes
// the matching name numbers.
std::optional<uint32_t> HashStore::FindDigest(size_t offset, uint32_t first, uint32_t last, size_t length,
                                              const platform::Digest& digest) const {
  const uint8_t* const base = Bytes().data() + offset;
  while (first < last) {
    const uint32_t middle = first + (last - first) / 2;
    const int order = std::memcmp(base + size_t{middle} * length, digest.bytes.data(), length);
    if (order == 0) return middle;
    if (order < 0) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return std::nullopt;
}

std::string_view HashStore::NameOf(uint32_t number) const {
  // A name the file cannot give (a store written wrongly) is empty, never a read
  // outside the file.
  if (number >= layout_.nameCount) return {};
  const uint8_t* const bytes = Bytes().data();
  const uint32_t start = LoadU32(bytes + layout_.nameStarts + size_t{number} * 4);
  // There is one more start than there are names, so the last name has an end too. For "ab" and
  // "cde" the starts are 0, 2, 5, and name 1 is the 3 bytes from 2.
  const uint32_t end = LoadU32(bytes + layout_.nameStarts + (size_t{number} + 1) * 4);
  if (start > end || end > layout_.nameBytes) return {};
  // Points into the view and is not null-terminated; it must be copied to outlive the store's
  // current content.
  return {reinterpret_cast<const char*>(bytes + layout_.names + start), end - start};
}

std::vector<HashMatch> HashStore::Find(const platform::Digest& digest, uint64_t size) const {
  std::vector<HashMatch> matches;
  if (Empty()) return matches;
  const int k = static_cast<int>(digest.kind);
  const HashStoreLayout::Kind& kind = layout_.kinds[static_cast<size_t>(k)];
  const size_t length = platform::DigestLength(digest.kind);
  const uint8_t* const bytes = Bytes().data();
  const auto range = SizeRange(k, size);
  if (auto at = FindDigest(kind.digests, range.first, range.second, length, digest)) {
    matches.push_back({digest, false, std::string(NameOf(LoadU32(bytes + kind.nameNumbers + size_t{*at} * 4)))});
  }
  // The file's size plays no part here, so the whole any-size section is searched, and a digest
  // listed both ways gives two matches.
  if (auto at = FindDigest(kind.anyDigests, 0, kind.any, length, digest)) {
    matches.push_back({digest, true, std::string(NameOf(LoadU32(bytes + kind.anyNameNumbers + size_t{*at} * 4)))});
  }
  return matches;
}

bool HashStore::Contains(const platform::Digest& digest, std::optional<uint64_t> size) const {
  if (Empty()) return false;
  const int k = static_cast<int>(digest.kind);
  const HashStoreLayout::Kind& kind = layout_.kinds[static_cast<size_t>(k)];
  const size_t length = platform::DigestLength(digest.kind);
  // Each form looks in one section only: with a size given, an any-size entry for the same digest
  // does not count, unlike in Find.
  if (!size) return FindDigest(kind.anyDigests, 0, kind.any, length, digest).has_value();
  const auto range = SizeRange(k, *size);
  return FindDigest(kind.digests, range.first, range.second, length, digest).has_value();
}

void HashStore::ForEach(
    const std::function<void(const platform::Digest&, std::optional<uint64_t>, std::string_view)>& visit) const {
  if (Empty()) return;
  const uint8_t* const bytes = Bytes().data();
  for (platform::DigestKind digestKind : platform::kDigestKinds) {
    const HashStoreLayout::Kind& kind = layout_.kinds[static_cast<size_t>(digestKind)];
    const size_t length = platform::DigestLength(digestKind);
    const uint32_t small = kind.sized - kind.large;
    // One object is refilled for every entry of a kind, so a visitor that keeps the digest must
    // copy it, and the name as well.
    platform::Digest digest;
    digest.kind = digestKind;
    for (uint32_t i = 0; i < kind.sized; ++i) {
      const uint64_t size = i < small ? LoadU32(bytes + kind.smallSizes + size_t{i} * 4)
                                      : LoadU64(bytes + kind.largeSizes + size_t{i - small} * 8);
      std::memcpy(digest.bytes.data(), bytes + kind.digests + size_t{i} * length, length);
      visit(digest, size, NameOf(LoadU32(bytes + kind.nameNumbers + size_t{i} * 4)));
    }
    for (uint32_t i = 0; i < kind.any; ++i) {
      std::memcpy(digest.bytes.data(), bytes + kind.anyDigests + size_t{i} * length, length);
      visit(digest, std::nullopt, NameOf(LoadU32(bytes + kind.anyNameNumbers + size_t{i} * 4)));
    }
  }
}

std::vector<HashEntry> HashStore::Entries() const {
  std::vector<HashEntry> entries;
  // The count is exact, as ForEach visits the sized and any-size entries that Check added up.
  // Names are copied, so the list does not depend on the store.
  entries.reserve(static_cast<size_t>(entries_));
  ForEach([&](const platform::Digest& digest, std::optional<uint64_t> size, std::string_view name) {
    entries.push_back({digest, size, std::string(name)});
  });
  return entries;
}

}  // namespace signatures
