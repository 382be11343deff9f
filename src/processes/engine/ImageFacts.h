// What the process list shows of an executable's content (its description, size and
// fingerprint), read once per file however many processes run it.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/Files.h"

namespace processes {

/// The cells of a row that come from the file a process runs.
struct ImageFacts {
  /// "FileDescription" of its VersionInfo.
  std::string description;
  /// FileSizeCell of its size.
  std::string sizeCell;
  /// Its FileFingerprint.
  std::string fingerprint;
  friend bool operator==(const ImageFacts&, const ImageFacts&) = default;
};

/// Facts of executable files, kept under the stamp of the very file they were read
/// from: its volume or device, its file index or inode, its size and the times of its
/// last content and status change, read through the handle that the facts are then
/// read through (FileHandle::Stamp). A name never stands for a file: a file replaced under the same path,
/// or written in place, has another stamp and is read again. Facts serve the rows of one
/// list; a later list reuses them only for files whose times were at least
/// kSettledAfter old when they were read, since a file system keeps times coarsely and a
/// file written again within the same tick would keep its stamp. Files that no row of a
/// list used are forgotten when the next list starts.
class ImageFactsCache {
 public:
  static constexpr std::chrono::seconds kSettledAfter{3};

  /// Starts a list; `now` is the time the facts of this list count as read.
  void StartList(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

  /// The facts of the file at `path`. Facts kept under the stamp of the file the path
  /// leads to now (Files::Stamp, where the system gives one by name) serve; else the
  /// file is opened once (Files::OpenToDescribe): facts kept under the handle's stamp
  /// serve, else they are read through that handle and kept.
  /// A file that cannot be opened so (missing, a link at the name, no rights, a platform
  /// without stamps) is described by its path as the list always did, and nothing is
  /// kept of it.
  ImageFacts Describe(platform::Files& files, std::string_view path);

  /// How many files are kept.
  size_t Size() const { return kept_.size(); }

 private:
  using Key = std::tuple<uint64_t, uint64_t, uint64_t, int64_t, int64_t>;
  struct Kept {
    ImageFacts facts;
    /// Read in a list that started this long after the file's last change or later.
    bool settled = false;
    uint64_t list = 0;
  };

  /// What is kept under the stamp and may serve this list; marked as used by it.
  Kept* Usable(const platform::FileStamp& stamp);

  std::map<Key, Kept> kept_;
  uint64_t list_ = 0;
  int64_t listStart_ = 0;
};

/// The facts of the file at `path`, read by its path (a link followed), as a row shows
/// them when the file cannot be described through a handle.
ImageFacts DescribeByPath(platform::Files& files, std::string_view path);

}  // namespace processes
