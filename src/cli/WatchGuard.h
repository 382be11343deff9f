// The Linux guard as `kestrix-cli watch` runs it: the file systems it marks, the
// guard's threads, the signature database read again when it changes, and what it
// blocked given out as the poll's outcomes are.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "protection/engine/BlockResponse.h"
#include "protection/engine/BlockingGuard.h"
#include "protection/engine/ThreatResponse.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/ModSignature.h"

namespace cli {

class WatchGuard {
 public:
  using Clock = std::chrono::steady_clock;

  /// `store` is the loaded database the poll uses too (the guard reads a copy of its
  /// own). `hashes` is the hash store in use: the guard blocks the files its entries
  /// list as well.
  WatchGuard(Context& context, signatures::ModSignature& store, std::shared_ptr<const signatures::HashStore> hashes,
             protection::KeepFileRule keepFile);
  ~WatchGuard();
  WatchGuard(const WatchGuard&) = delete;
  WatchGuard& operator=(const WatchGuard&) = delete;

  /// Guards the mount of each of `paths`, or with none every file system that holds
  /// files (and, from then on, each one mounted later), and starts the guard. Says once
  /// on standard error what cannot be guarded and why. False when nothing could be
  /// guarded.
  bool Start(const std::vector<std::string>& paths);

  /// Handles the guard's notes until `until` (at most a tenth of a second); twice a
  /// second guards the file systems mounted since.
  void Serve(Clock::time_point until);

  /// Stops the guard (the system allows every later request) and handles the notes it
  /// left, so that nothing it blocked goes unhandled.
  void Finish();

  /// From now on blocks what `listed` (none: the copy in use) and `hashes` list.
  void Relist(std::shared_ptr<const signatures::ModSignature> listed,
              std::shared_ptr<const signatures::HashStore> hashes);

  bool Found() const { return found_; }
  bool Failed() const { return failed_; }

 private:
  void GuardNewFileSystems();
  void Handle(const protection::GuardNote& note);

  Context& context_;
  signatures::ModSignature& store_;
  std::shared_ptr<const signatures::ModSignature> listed_;
  std::shared_ptr<const signatures::HashStore> hashes_;
  protection::BlockResponse response_;
  protection::GuardSettings settings_;
  std::unique_ptr<protection::BlockingGuard> guard_;
  Clock::time_point nextLook_;
  /// Every file system is guarded (no --path): new mounts are guarded too.
  bool everything_ = false;
  /// The mount points guarded, or found unguardable, so far.
  std::set<std::string> roots_;
  bool found_ = false;
  bool failed_ = false;
};

}  // namespace cli
