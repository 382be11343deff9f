// The on-demand scan engine: the folder walk, the type filter and the matching, shared
// by the scan panel and kestrix-cli. It reports through an observer and shows nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Digests.h"
#include "platform/Platform.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/ModSignature.h"

namespace scanner {

/// The types the scan fingerprints: a name is admitted when its last three characters,
/// upper-cased, occur anywhere in this text (blanks included).
inline constexpr std::string_view kScanTypeList =
    "SYS LNK VBE HTM HTT EXE DLL VBS VMX TML .DB COM SCR BAT INF TML CMD TXT PIF MSI";

/// The type filter: true when the name's last three characters (the whole name when it
/// is shorter), upper-cased, occur in kScanTypeList. So ".html" and ".shtml" pass by
/// "TML", ".db" by ".DB", "E D" by "EXE DLL". Characters are counted as characters,
/// not bytes; a piece holding any non-ASCII character never occurs in the list.
bool IsScannedType(std::string_view name);

/// One result row: the record's threat name, the file's full path, and the date/time
/// and size texts as the panel shows them.
struct Detection {
  std::string threatName;
  std::string path;
  std::string dateTime;
  std::string sizeText;
  uint32_t recordIndex = 0;
  /// The fingerprint that matched; empty for a match by hash.
  std::string fingerprint;
  /// The folder the walk began in, as it was given.
  std::string root;
  /// The folder holding the file, as the walk holds it open: valid during
  /// OnDetection only, so that an action taken there reaches this very file.
  platform::FolderHandle* folder = nullptr;
  /// The digest that matched, for a match by a hash entry (recordIndex is then 0).
  std::optional<platform::Digest> digest;
};

/// What the walk tells its owner. Every hook has a do-nothing default.
class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  /// Re-read at the start of every folder and before every entry of a folder's entry
  /// pass; true ends the walk (the panel's test of its button's caption).
  virtual bool ShouldStop() { return false; }
  /// The entry about to be examined, by full path (the panel's lblScan).
  virtual void OnEntry(std::string_view path) { (void)path; }
  /// A record matched the current entry. The panel beeps (800 Hz then 500 Hz, 80 ms
  /// each) and adds the row. Several matching records give one call each.
  virtual void OnDetection(const Detection& detection) { (void)detection; }
  /// A folder that could not be opened or listed (its entries are not scanned), or a
  /// file the walk may not read (no rights, or held by another program; it is still
  /// compared as an unreadable file). `path` has no trailing separator.
  virtual void OnUnreadable(std::string_view path, const base::Error& error) {
    (void)path;
    (void)error;
  }
  /// An entry is done; the counters as they stand (the panel's Label59).
  virtual void OnEntryDone(uint64_t objects, uint64_t folders) {
    (void)objects;
    (void)folders;
  }
  /// Pending window events may run now (the form's DoEvents). Called after each entry of
  /// both passes and after each subfolder; it may start other actions, even a nested scan.
  virtual void Yield() {}
};

/// Whether a ModScanning looks again at what an earlier call of it has looked at.
enum class Overlap {
  /// Each call scans all it is given: the scan panel, where every scan is a run of its own.
  ScanAgain,
  /// The calls make one run (the command line's PATHs): a folder is walked once and a
  /// file fingerprinted once, by whichever call reaches it first. Folders are known by
  /// their identity and files by their folder's identity and their name as the file
  /// system compares names, so a repeated path, a folder inside one already walked,
  /// another spelling of a path or a link the user named are all folded.
  LookOnce,
};

/// The walk and its state (the module's scan state, as members). Never fails: a folder
/// that cannot be listed contributes nothing, a file that cannot be read gets the
/// fingerprint of an unreadable file and is compared like any other; both are told to
/// the observer. The walk goes by folder handles, never by path: no depth and no path
/// length hides a folder, and a folder swapped for a link while the walk runs is not
/// followed.
///
/// With a hash store, every regular file (whatever its name: the type filter decides
/// only what is fingerprinted) whose size some entry has, or every one when an entry
/// has any size, is opened without following a link and read whole through that
/// handle for the digests those entries have; a file of any other size is never
/// opened for it. Each entry that lists it is reported like a matching record. A
/// candidate that cannot be read whole, or changes size while it is read, is told to
/// the observer as unreadable and matches no entry.
class ModScanning {
 public:
  ModScanning(platform::Platform& platform, const signatures::ModSignature& store,
              Overlap overlap = Overlap::ScanAgain);
  ~ModScanning();

  /// Checks files by `hashes` too (none: fingerprints alone). The store must outlive
  /// this object, and is read as it is when a walk runs.
  void UseHashes(const signatures::HashStore* hashes) { hashes_ = hashes; }

  /// Walks the folder tree at `path`, depth first: each folder's entries in the order
  /// the platform lists them, then its subfolders in the order found. Every entry
  /// (files and subfolders alike) counts as an object and is fingerprinted when its name
  /// passes IsScannedType; every subfolder counts as a folder. Links and junctions are
  /// entries, never entered. The walk keeps its own stack, so no depth overflows it.
  /// Returns when the walk is done or the observer asked it to stop. With
  /// Overlap::LookOnce, a folder this run has walked already (the root or one below it)
  /// is not walked again: below the root it still counts as the entry and folder it is,
  /// and a file named before is passed over (neither counted nor fingerprinted again).
  void ScanFolder(std::string_view path, ScanObserver& observer);

  /// Scans the one file at `path` (named by the user, so the type filter does not
  /// apply): counts it as one object, fingerprints it through its folder opened by
  /// path and reports each match like the walk does. A file that cannot be read is told
  /// to the observer (whatever the reason: the user asked for this file) and compared
  /// as an unreadable file; a folder that cannot be opened is told and nothing counted.
  /// With Overlap::LookOnce a file fingerprinted before in this run (named, found, or
  /// expected and fingerprinted by a walk) is passed over; one that a walk counted
  /// without fingerprinting it is fingerprinted now but not counted again.
  void ScanFile(std::string_view path, ScanObserver& observer);

  /// With Overlap::LookOnce: `path` will be given to ScanFile later in this run, so a
  /// walk before then notes whether it meets that file and what it did with it. A
  /// file the walk never met (made after the walk passed) is then scanned in full.
  /// Does nothing with Overlap::ScanAgain or when the file's folder cannot be opened.
  void ExpectFile(std::string_view path);

  /// With Overlap::LookOnce: true when this run has fingerprinted the file at `path`
  /// (named, found, or expected and met by a walk), even when it is gone now (moved
  /// into quarantine). False for any other path, and with Overlap::ScanAgain.
  bool WasLookedAt(std::string_view path);

  /// Compares CurrentFingerprint with every record and reports each match for
  /// CurrentScanPath, in record order (through the folder the walk holds, when it
  /// holds one), then each hash entry that listed the current file.
  void ListDetections(ScanObserver& observer);

  uint64_t ScannedObjectCount() const { return objects_; }
  uint64_t ScannedFolderCount() const { return folders_; }
  /// Sets both counters to 0; allowed while a walk runs (it counts on from 0).
  void ResetCounters() {
    objects_ = 0;
    folders_ = 0;
  }
  const std::string& CurrentScanPath() const { return currentPath_; }
  const std::string& CurrentFingerprint() const { return currentFingerprint_; }

 private:
  struct Frame;
  struct Walk;
  struct RunMemory;
  /// Lists the folder of the walk's top frame and runs its two passes, keeping its
  /// subfolders in the frame.
  void RunPasses(Walk& walk, ScanObserver& observer);
  /// Back in the frame at `index` from `child`, with the frame's handle given back
  /// earlier: opens it again and checks it is the folder it was; a folder that cannot
  /// be reached again is told to the observer, and what is left of it is skipped.
  void Reopen(Walk& walk, size_t index, Frame& child, ScanObserver& observer);
  /// Checks the regular file `name` of `folder`, of `listedSize` bytes by its folder's
  /// listing, against the hash store, keeping the entries that list it for
  /// ListDetections; `head` receives its first bytes when it was read (how many is the
  /// result). `typed`: the fingerprint's own read will report a file it may not open.
  std::optional<size_t> CheckHashes(platform::FolderHandle& folder, std::string_view name, uint64_t listedSize,
                                    std::span<uint8_t> head, bool typed, ScanObserver& observer);
  /// Reports the matches of the current entry: the records of its fingerprint when it
  /// was fingerprinted, then the hash entries.
  void ReportDetections(ScanObserver& observer, bool fingerprinted);
  bool ByHash() const { return hashes_ != nullptr && !hashes_->Empty(); }

  platform::Platform& platform_;
  const signatures::ModSignature& store_;
  const signatures::HashStore* hashes_ = nullptr;
  uint64_t objects_ = 0;
  uint64_t folders_ = 0;
  std::string currentPath_;
  std::string currentFingerprint_;
  /// Where the current entry is: its folder as the walk holds it, its name, the root.
  platform::FolderHandle* currentFolder_ = nullptr;
  std::string currentName_;
  std::string currentRoot_;
  /// The hash entries that list the current entry.
  std::vector<signatures::HashMatch> currentHashMatches_;
  /// What this run has looked at; only with Overlap::LookOnce.
  std::unique_ptr<RunMemory> memory_;
};

}  // namespace scanner
