// The folder walk: an explicit stack in place of recursion, so that the depth of a
// tree costs memory, never the call stack.
#include "scanner/engine/ModScanning.h"

#include <vector>

#include "scanner/engine/DetectionTexts.h"
#include "signatures/engine/Fingerprint.h"

namespace scanner {

struct ModScanning::Frame {
  std::string folder;  ///< with its trailing separator
  std::vector<std::string> subfolders;
  size_t next = 0;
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

ModScanning::ModScanning(platform::Platform& platform, const signatures::ModSignature& store)
    : platform_(platform), store_(store) {}

void ModScanning::ListDetections(ScanObserver& observer) {
  const auto matches = store_.FindByFingerprint(currentFingerprint_);
  if (matches.empty()) return;
  // One time and size for all rows of this entry: they describe the same moment and file.
  const std::string when = DetectionTimeText(platform_.system(), platform_.system().Now());
  const std::string size = SizeText(platform_.files().FileSize(currentPath_).value_or(0));
  const auto& records = store_.Records();
  for (uint32_t index : matches) {
    observer.OnDetection(Detection{records[index].ThreatName, currentPath_, when, size, index});
  }
}

bool ModScanning::EnterFolder(std::string folder, ScanObserver& observer, Frame& frame) {
  if (observer.ShouldStop()) return false;
  platform::Files& files = platform_.files();
  frame = Frame{platform::WithTrailingSeparator(folder, files.Separator()), {}, 0};

  auto listing = files.ListFolderKinds(frame.folder);
  if (!listing) return true;
  // One listing serves both passes.
  for (const platform::DirectoryEntry& entry : *listing) {
    if (entry.IsDirectory() && !entry.IsLink()) {
      frame.subfolders.push_back(entry.name);
      ++folders_;
    }
    observer.Yield();
  }
  for (const platform::DirectoryEntry& entry : *listing) {
    if (observer.ShouldStop()) break;
    ++objects_;
    currentPath_.assign(frame.folder).append(entry.name);
    observer.OnEntry(currentPath_);
    if (IsScannedType(entry.name)) {
      currentFingerprint_ = signatures::GetFileFingerprint(files, currentPath_);
      ListDetections(observer);
    }
    observer.OnEntryDone(objects_, folders_);
    observer.Yield();
  }
  return true;
}

void ModScanning::ScanFolder(std::string_view path, ScanObserver& observer) {
  std::vector<Frame> stack(1);
  if (!EnterFolder(std::string(path), observer, stack.back())) return;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next < top.subfolders.size()) {
      std::string subfolder = top.folder + top.subfolders[top.next++];
      Frame child;
      if (EnterFolder(std::move(subfolder), observer, child)) {
        stack.push_back(std::move(child));
      } else {
        observer.Yield();
      }
      continue;
    }
    stack.pop_back();
    // Back in the parent, after its call for this subfolder returned.
    if (!stack.empty()) observer.Yield();
  }
}

}  // namespace scanner
