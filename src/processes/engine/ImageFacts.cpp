// Facts of executable files for the process list, kept by file stamp.
#include "processes/engine/ImageFacts.h"

#include <algorithm>
#include <array>

#include "processes/engine/ModFilePath.h"
#include "processes/engine/ModPowerRemoval.h"
#include "signatures/engine/Fingerprint.h"

namespace processes {
namespace {

// Describes executables for the process list and keeps the results under file stamps. Describe
// tries the stamp the path gives, then the stamp of an opened handle, and only then reads the
// content; without a handle or stamp it falls back to DescribeByPath and keeps nothing. StartList
// has to come before a list's rows, as it sets the list number and start time that decide which
// kept facts may serve.
int64_t UnixNanoseconds(std::chrono::system_clock::time_point when) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
}

ImageFacts DescribeThrough(platform::FileHandle& file, uint64_t size) {
  ImageFacts facts;
  auto resource = file.ReadVersionResource();
  facts.description = VersionFieldsFrom(resource ? resource->get() : nullptr).Field("FileDescription");
  facts.sizeCell = FileSizeCell(size);
  std::array<uint8_t, signatures::kFingerprintSpan> head;
  auto read = file.ReadAt(0, head);
  // Only the bytes read count: the array is not initialised, and a failed read gives an empty
  // span.
  facts.fingerprint = signatures::FingerprintOfHead(std::span<const uint8_t>(head.data(), read ? *read : 0));
  return facts;
}

}  // namespace

ImageFacts DescribeByPath(platform::Files& files, std::string_view path) {
  return {GetFileVersionFields(files, path).Field("FileDescription"), FileSizeCell(files.FileSize(path)),
          signatures::GetFileFingerprint(files, path)};
}

void ImageFactsCache::StartList(std::chrono::system_clock::time_point now) {
  // This runs before the number goes up: when list 5 ends, entries last used in list 4 go and
  // those marked 5 stay.
  std::erase_if(kept_, [this](const auto& item) { return item.second.list != list_; });
  ++list_;
  listStart_ = UnixNanoseconds(now);
}

ImageFactsCache::Kept* ImageFactsCache::Usable(const platform::FileStamp& stamp) {
  const Key key{stamp.identity.volume, stamp.identity.index, stamp.size, stamp.modified, stamp.changed};
  const auto found = kept_.find(key);
  if (found == kept_.end() || (found->second.list != list_ && !found->second.settled)) return nullptr;
  // The new mark carries the entry through the next StartList.
  found->second.list = list_;
  return &found->second;
}

ImageFacts ImageFactsCache::Describe(platform::Files& files, std::string_view path) {
  if (path.empty()) return DescribeByPath(files, path);
  // Where the system stamps a file by its name in one call (Linux), the file the path
  // leads to now is looked up by its stamp before anything is opened.
  if (const auto now = files.Stamp(path)) {
    if (const Kept* kept = Usable(*now)) return kept->facts;
  }
  auto file = files.OpenToDescribe(path);
  if (!file) return DescribeByPath(files, path);
  const auto stamp = (*file)->Stamp();
  if (!stamp) return DescribeByPath(files, path);
  if (const Kept* kept = Usable(*stamp)) return kept->facts;
  const Key key{stamp->identity.volume, stamp->identity.index, stamp->size, stamp->modified, stamp->changed};
  Kept kept;
  kept.facts = DescribeThrough(**file, stamp->size);
  const int64_t lastChange = std::max(stamp->modified, stamp->changed);
  // With a list started at second 100, a file last changed at 97 is settled, one changed at 98 is
  // not.
  kept.settled = listStart_ - lastChange >= std::chrono::nanoseconds(kSettledAfter).count();
  kept.list = list_;
  // An unsettled entry of the previous list may still hold this key, so it has to be overwritten.
  return kept_.insert_or_assign(key, std::move(kept)).first->second.facts;
}

}  // namespace processes
