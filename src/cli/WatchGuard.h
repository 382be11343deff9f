// The Linux guard as `kestrix-cli watch` runs it: the file systems it marks, the
// guard's threads, the signature database read again when it changes, and the lines.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "protection/engine/BlockResponse.h"
#include "protection/engine/BlockingGuard.h"
#include "protection/engine/ThreatResponse.h"
#include "signatures/engine/ModSignature.h"

namespace cli {

class WatchGuard {
 public:
  using Clock = std::chrono::steady_clock;

  /// `store` is the loaded database the poll uses too; it is read again in place when
  /// its file changes.
  WatchGuard(Context& context, signatures::ModSignature& store, protection::KeepFileRule keepFile);
  ~WatchGuard();
  WatchGuard(const WatchGuard&) = delete;
  WatchGuard& operator=(const WatchGuard&) = delete;

  /// Guards the mount of each of `paths`, or with none every file system that holds
  /// files, and starts the guard. Says once on standard error what cannot be guarded
  /// and why. False when nothing could be guarded (the poll must do it all).
  bool Start(const std::vector<std::string>& paths);

  /// True when the poll must keep watching: a file system could not be guarded, or
  /// the guard stopped.
  bool NeedsPoll() const { return partial_ || stopped_; }

  /// Handles the guard's notes until `until` (at most a tenth of a second), and reads
  /// the database again when its file changed (looked at twice a second).
  void Serve(Clock::time_point until);

  /// Stops the guard (the system allows every later request) and handles the notes it
  /// left, so that nothing it blocked goes unhandled.
  void Finish();

  bool Found() const { return found_; }
  bool Failed() const { return failed_; }

 private:
  void ReloadIfChanged();
  void Handle(const protection::GuardNote& note);

  Context& context_;
  signatures::ModSignature& store_;
  protection::BlockResponse response_;
  protection::GuardSettings settings_;
  std::unique_ptr<protection::BlockingGuard> guard_;
  std::optional<platform::FileStamp> stamp_;
  Clock::time_point nextStampCheck_;
  bool partial_ = false;
  bool stopped_ = false;
  bool found_ = false;
  bool failed_ = false;
};

}  // namespace cli
