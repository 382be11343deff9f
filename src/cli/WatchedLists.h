// What `kestrix-cli watch` looks for while it runs: the signature database and the hash
// store beside it, each read again when its file changes. A changed file that cannot be
// read leaves what was in use in place; a hash store that could not be used at some
// point leaves the watch incomplete.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "cli/Cli.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/ModSignature.h"

namespace cli {

class WatchedLists {
 public:
  using Clock = std::chrono::steady_clock;

  /// What a look found changed and read anew.
  struct Change {
    /// The poll's database was read again in place; `listed` is a copy of its own for
    /// readers on other threads (the guard).
    std::shared_ptr<const signatures::ModSignature> listed;
    bool hashes = false;
    bool Any() const { return listed != nullptr || hashes; }
  };

  /// `database` is the loaded database the poll uses.
  WatchedLists(Context& context, signatures::ModSignature& database);

  /// Loads the hash store beside the database; a damaged one is said on standard error
  /// and not used (Hashes() then is an empty store).
  void LoadHashes();

  /// The store in use: never null; the files listed by the store that loaded last.
  const std::shared_ptr<const signatures::HashStore>& Hashes() const { return hashes_; }

  /// At most twice a second: reads again each file whose stamp changed since it was
  /// read. Says on standard error what could not be read.
  Change ReloadIfChanged();

  /// Some hash store could not be used: files were looked at by fingerprint alone.
  bool Incomplete() const { return incomplete_; }

 private:
  std::optional<platform::FileStamp> StampOf(const std::string& path) const;

  Context& context_;
  signatures::ModSignature& database_;
  std::string hashPath_;
  std::shared_ptr<const signatures::HashStore> hashes_;
  std::optional<platform::FileStamp> databaseStamp_;
  std::optional<platform::FileStamp> hashStamp_;
  Clock::time_point nextLook_;
  bool incomplete_ = false;
};

}  // namespace cli
