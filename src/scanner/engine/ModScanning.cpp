// The folder walk: an explicit stack in place of recursion, so that the depth of a
// tree costs memory, never the call stack.
#include "scanner/engine/ModScanning.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "scanner/engine/DetectionTexts.h"
#include "signatures/engine/FileHashing.h"
#include "signatures/engine/Fingerprint.h"

namespace scanner {

namespace {

// A deep walk keeps this many folders open; the folders above them give their handles
// back and are opened again, and checked, on the way up. So a tree of any depth needs
// no more descriptors than this.
constexpr size_t kOpenFolders = 64;

}  // namespace

// What a run of Overlap::LookOnce has looked at. Each folder walked is kept, a file only
// when it was named, expected or found: a walk of a large tree keeps one identity per
// folder, never a name per file.
struct ModScanning::RunMemory {
  struct IdentityOrder {
    bool operator()(const platform::FileIdentity& a, const platform::FileIdentity& b) const {
      return std::tie(a.volume, a.index) < std::tie(b.volume, b.index);
    }
  };
  /// By folder, keys of entries (Files::EntryNameKey).
  using Names = std::map<platform::FileIdentity, std::set<std::string>, IdentityOrder>;

  /// Folders whose listing was read and every entry counted.
  std::set<platform::FileIdentity, IdentityOrder> walked;
  /// Files a later call will be given (ExpectFile): a walk notes whether it met them.
  Names expected;
  /// Expected files a walk counted without fingerprinting them (their type is not scanned).
  Names counted;
  /// Files fingerprinted: named, found, or expected and fingerprinted by a walk.
  Names fingerprinted;

  static bool Holds(const Names& names, const platform::FileIdentity& folder, const std::string& key) {
    const auto found = names.find(folder);
    return found != names.end() && found->second.count(key) != 0;
  }
  static const std::set<std::string>* In(const Names& names, const platform::FileIdentity& folder) {
    const auto found = names.find(folder);
    return found == names.end() ? nullptr : &found->second;
  }
};

struct ModScanning::Frame {
  std::unique_ptr<platform::FolderHandle> folder;  ///< none while given back
  platform::FileIdentity identity;
  std::string name;       ///< its name in the frame below it
  size_t pathLength = 0;  ///< of the folder's path in Walk::folderPath, separator included
  std::vector<std::string> subfolders;
  size_t next = 0;
  /// Could not be opened again: what is left of it is not walked.
  bool lost = false;
};

// One call's walk, kept apart from the members: a yield may run another walk on
// the same object.
struct ModScanning::Walk {
  std::string root;
  std::string folderPath;  ///< the top frame's path, with its trailing separator
  std::vector<Frame> stack;
};

bool IsScannedType(std::string_view name) {
  // Start of the last three characters: step back over three UTF-8 lead bytes.
  size_t start = name.size();
  for (int characters = 0; characters < 3 && start > 0;) {
    --start;
    if ((static_cast<unsigned char>(name[start]) & 0xC0) != 0x80) ++characters;
  }
  std::string piece(name.substr(start));
  for (char& ch : piece) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return kScanTypeList.find(piece) != std::string_view::npos;
}

ModScanning::ModScanning(platform::Platform& platform, const signatures::ModSignature& store, Overlap overlap)
    : platform_(platform),
      store_(store),
      memory_(overlap == Overlap::LookOnce ? std::make_unique<RunMemory>() : nullptr) {}

ModScanning::~ModScanning() = default;

void ModScanning::ListDetections(ScanObserver& observer) { ReportDetections(observer, true); }

std::optional<size_t> ModScanning::CheckHashes(platform::FolderHandle& folder, std::string_view name,
                                               uint64_t listedSize, std::span<uint8_t> head, bool typed,
                                               ScanObserver& observer) {
  currentHashMatches_.clear();
  // The listing's size spares opening a file no entry can match; the handle's size,
  // taken again below, is the one that counts.
  if (!ByHash() || hashes_->KindsForSize(listedSize) == 0) return std::nullopt;
  auto file = folder.OpenFile(name);
  if (!file) {
    // Gone, or no longer a regular file: nothing to hash. A file that may not be read
    // is told once, by the fingerprint's read when there is one.
    if (file.error().number == base::errc::PermissionDenied && !typed)
      observer.OnUnreadable(currentPath_, file.error());
    return std::nullopt;
  }
  signatures::HashCheck check = signatures::CheckByHash(*hashes_, **file, head);
  if (check.failure) {
    observer.OnUnreadable(currentPath_, *check.failure);
    return std::nullopt;
  }
  currentHashMatches_ = std::move(check.matches);
  if (!check.read) return std::nullopt;
  return check.headBytes;
}

void ModScanning::ReportDetections(ScanObserver& observer, bool fingerprinted) {
  const auto matches = fingerprinted ? store_.FindByFingerprint(currentFingerprint_) : std::vector<uint32_t>();
  if (matches.empty() && currentHashMatches_.empty()) return;
  // One time and size for all rows of this entry: they describe the same moment and file.
  const std::string when = DetectionTimeText(platform_.system(), platform_.system().Now());
  const auto bytes =
      currentFolder_ != nullptr ? currentFolder_->FileSize(currentName_) : platform_.files().FileSize(currentPath_);
  const std::string size = SizeText(bytes.value_or(0));
  // Found: gone after a quarantine, yet looked at, should another PATH name it.
  if (memory_ && currentFolder_ != nullptr)
    memory_->fingerprinted[currentFolder_->Identity()].insert(platform_.files().EntryNameKey(currentName_));
  for (uint32_t index : matches) {
    observer.OnDetection(Detection{store_.ThreatNameOf(index), currentPath_, when, size, index, currentFingerprint_,
                                   currentRoot_, currentFolder_});
  }
  // A copy: the observer may run another walk on this object while it is told.
  const std::vector<signatures::HashMatch> byHash = std::move(currentHashMatches_);
  currentHashMatches_.clear();
  for (const signatures::HashMatch& match : byHash) {
    observer.OnDetection(
        Detection{match.threatName, currentPath_, when, size, 0, {}, currentRoot_, currentFolder_, match.digest});
  }
}

void ModScanning::RunPasses(Walk& walk, ScanObserver& observer) {
  Frame& frame = walk.stack.back();
  // Sizes decide which files the hash store needs read.
  auto listing = ByHash() ? frame.folder->ListWithSizes() : frame.folder->ListKinds();
  if (!listing) {
    observer.OnUnreadable(std::string_view(walk.folderPath).substr(0, walk.folderPath.size() - 1), listing.error());
    return;
  }
  // Files named before in this run are passed over, and files named later are noted
  // as met; names are looked up only in a folder that holds such a file.
  const std::set<std::string>* named = nullptr;
  const std::set<std::string>* expected = nullptr;
  if (memory_) {
    memory_->walked.insert(frame.identity);
    named = RunMemory::In(memory_->fingerprinted, frame.identity);
    expected = RunMemory::In(memory_->expected, frame.identity);
  }
  // One listing serves both passes.
  for (const platform::DirectoryEntry& entry : *listing) {
    if (entry.IsDirectory() && !entry.IsLink()) {
      frame.subfolders.push_back(entry.name);
      ++folders_;
    }
    observer.Yield();
  }
  std::array<uint8_t, signatures::kFingerprintSpan> head;
  for (const platform::DirectoryEntry& entry : *listing) {
    if (observer.ShouldStop()) break;
    if (named != nullptr || expected != nullptr) {
      std::string key = platform_.files().EntryNameKey(entry.name);
      if (named != nullptr && named->count(key) != 0) continue;
      if (expected != nullptr && expected->count(key) != 0)
        (IsScannedType(entry.name) ? memory_->fingerprinted : memory_->counted)[frame.identity].insert(std::move(key));
    }
    ++objects_;
    currentPath_.assign(walk.folderPath).append(entry.name);
    observer.OnEntry(currentPath_);
    const bool typed = IsScannedType(entry.name);
    currentHashMatches_.clear();
    std::optional<size_t> hashedHead;
    if (ByHash() && !entry.IsDirectory() && !entry.IsLink()) {
      hashedHead = CheckHashes(*frame.folder, entry.name, entry.size,
                               typed ? std::span<uint8_t>(head) : std::span<uint8_t>(), typed, observer);
    }
    if (typed || !currentHashMatches_.empty()) {
      if (typed && hashedHead) {
        // Read already, through the handle the digests came from.
        currentFingerprint_ = signatures::FingerprintOfHead(std::span<const uint8_t>(head.data(), *hashedHead));
      } else if (typed) {
        auto read = frame.folder->ReadAt(entry.name, 0, head);
        if (!read && read.error().number == base::errc::PermissionDenied)
          observer.OnUnreadable(currentPath_, read.error());
        currentFingerprint_ = signatures::FingerprintOfHead(std::span<const uint8_t>(head.data(), read ? *read : 0));
      }
      currentFolder_ = frame.folder.get();
      currentName_ = entry.name;
      currentRoot_ = walk.root;
      ReportDetections(observer, typed);
      currentFolder_ = nullptr;
    }
    observer.OnEntryDone(objects_, folders_);
    observer.Yield();
  }
}

void ModScanning::Reopen(Walk& walk, size_t index, Frame& child, ScanObserver& observer) {
  Frame& frame = walk.stack[index];
  // The quick way: the child's parent, if that is still this folder.
  if (child.folder) {
    auto up = child.folder->OpenParent();
    if (up && (*up)->Identity() == frame.identity) {
      frame.folder = std::move(*up);
      return;
    }
  }
  // The child was moved away: down again by name from the nearest folder still open
  // (the root always is), each folder checked to be the one walked before.
  size_t open = index;
  while (!walk.stack[open].folder) --open;
  for (size_t k = open + 1; k <= index; ++k) {
    Frame& next = walk.stack[k];
    auto reopened = walk.stack[k - 1].folder->OpenFolder(next.name);
    if (!reopened || (*reopened)->Identity() != next.identity) {
      // Moved or replaced: what is left of it and below it is somewhere else now.
      observer.OnUnreadable(std::string_view(walk.folderPath).substr(0, next.pathLength - 1),
                            base::Error::Runtime(base::errc::PathNotFound));
      for (size_t m = k; m <= index; ++m) {
        walk.stack[m].lost = true;
        walk.stack[m].next = walk.stack[m].subfolders.size();
      }
      return;
    }
    next.folder = std::move(*reopened);
  }
}

void ModScanning::ScanFolder(std::string_view path, ScanObserver& observer) {
  if (observer.ShouldStop()) return;
  platform::Files& files = platform_.files();
  Walk walk{std::string(path), platform::WithTrailingSeparator(path, files.Separator()), {}};
  auto root = files.OpenFolder(path);
  if (!root) {
    observer.OnUnreadable(path, root.error());
    return;
  }
  const platform::FileIdentity rootIdentity = (*root)->Identity();
  if (memory_ && memory_->walked.count(rootIdentity) != 0) return;
  walk.stack.push_back(Frame{std::move(*root), rootIdentity, {}, walk.folderPath.size(), {}, 0, false});
  RunPasses(walk, observer);
  while (!walk.stack.empty()) {
    Frame& top = walk.stack.back();
    if (top.next < top.subfolders.size()) {
      const std::string name = top.subfolders[top.next++];
      if (observer.ShouldStop()) {
        observer.Yield();
        continue;
      }
      walk.folderPath.resize(top.pathLength);
      walk.folderPath.append(name).push_back(files.Separator());
      auto child = top.folder->OpenFolder(name);
      if (!child) {
        observer.OnUnreadable(std::string_view(walk.folderPath).substr(0, walk.folderPath.size() - 1), child.error());
        walk.folderPath.resize(top.pathLength);
        observer.Yield();
        continue;
      }
      const platform::FileIdentity identity = (*child)->Identity();
      if (memory_ && memory_->walked.count(identity) != 0) {
        walk.folderPath.resize(top.pathLength);
        observer.Yield();
        continue;
      }
      walk.stack.push_back(Frame{std::move(*child), identity, name, walk.folderPath.size(), {}, 0, false});
      // The root stays open: a folder that cannot be reached back from below is
      // reached again from there.
      if (walk.stack.size() > kOpenFolders + 1) walk.stack[walk.stack.size() - 1 - kOpenFolders].folder.reset();
      RunPasses(walk, observer);
      continue;
    }
    Frame done = std::move(walk.stack.back());
    walk.stack.pop_back();
    if (walk.stack.empty()) break;
    // Back in the parent, after its call for this subfolder returned.
    Frame& parent = walk.stack.back();
    walk.folderPath.resize(parent.pathLength);
    if (!parent.folder && !parent.lost) Reopen(walk, walk.stack.size() - 1, done, observer);
    observer.Yield();
  }
}

void ModScanning::ScanFile(std::string_view path, ScanObserver& observer) {
  if (observer.ShouldStop()) return;
  platform::Files& files = platform_.files();
  const auto [folderPath, name] = platform::SplitForOpening(files, path);
  auto folder = files.OpenFolder(folderPath);
  if (!folder) {
    observer.OnUnreadable(path, folder.error());
    return;
  }
  bool counted = false;
  if (memory_) {
    const platform::FileIdentity folderIdentity = (*folder)->Identity();
    std::string key = files.EntryNameKey(name);
    if (RunMemory::Holds(memory_->fingerprinted, folderIdentity, key)) return;
    // A walk met it but left it unfingerprinted, by its type.
    counted = RunMemory::Holds(memory_->counted, folderIdentity, key);
    memory_->fingerprinted[folderIdentity].insert(std::move(key));
  }
  if (!counted) ++objects_;
  currentPath_.assign(path);
  observer.OnEntry(currentPath_);
  std::array<uint8_t, signatures::kFingerprintSpan> head;
  currentHashMatches_.clear();
  std::optional<size_t> hashedHead;
  if (ByHash()) {
    // A link named here is fingerprinted through, but never hashed: CheckHashes opens
    // only a regular file.
    if (const auto size = (*folder)->FileSize(name))
      hashedHead = CheckHashes(**folder, name, *size, head, true, observer);
  }
  std::optional<size_t> got = hashedHead;
  if (!got) {
    auto read = (*folder)->ReadAt(name, 0, head);
    if (!read) observer.OnUnreadable(currentPath_, read.error());
    got = read ? *read : 0;
  }
  currentFingerprint_ = signatures::FingerprintOfHead(std::span<const uint8_t>(head.data(), *got));
  currentFolder_ = folder->get();
  currentName_ = name;
  currentRoot_ = folderPath;
  ReportDetections(observer, true);
  currentFolder_ = nullptr;
  observer.OnEntryDone(objects_, folders_);
}

bool ModScanning::WasLookedAt(std::string_view path) {
  if (!memory_) return false;
  platform::Files& files = platform_.files();
  const auto [folderPath, name] = platform::SplitForOpening(files, path);
  auto folder = files.OpenFolder(folderPath);
  return folder && RunMemory::Holds(memory_->fingerprinted, (*folder)->Identity(), files.EntryNameKey(name));
}

void ModScanning::ExpectFile(std::string_view path) {
  if (!memory_) return;
  platform::Files& files = platform_.files();
  const auto [folderPath, name] = platform::SplitForOpening(files, path);
  if (auto folder = files.OpenFolder(folderPath))
    memory_->expected[(*folder)->Identity()].insert(files.EntryNameKey(name));
}

}  // namespace scanner
