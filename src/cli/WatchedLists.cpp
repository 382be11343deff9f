// The database and the hash store of `kestrix-cli watch`, read again when they change.
#include "cli/WatchedLists.h"

namespace cli {
namespace {

constexpr auto kListsLookInterval = std::chrono::milliseconds(500);

}  // namespace

WatchedLists::WatchedLists(Context& context, signatures::ModSignature& database)
    : context_(context),
      database_(database),
      hashPath_(signatures::HashStorePathBeside(context.platform.files(), database.DatabasePath())),
      hashes_(std::make_shared<signatures::HashStore>()),
      // The database was read just before: a change from now on is a change.
      databaseStamp_(StampOf(database.DatabasePath())),
      nextLook_(Clock::now() + kListsLookInterval) {}

std::optional<platform::FileStamp> WatchedLists::StampOf(const std::string& path) const {
  return context_.platform.files().Stamp(path);
}

void WatchedLists::LoadHashes() {
  // Stamped before it is read: a store written meanwhile is read again at the next look.
  hashStamp_ = StampOf(hashPath_);
  auto fresh = std::make_shared<signatures::HashStore>();
  if (auto loaded = fresh->Load(context_.platform.files(), hashPath_); !loaded) {
    context_.Err(signatures::HashStoreFailureText(hashPath_, loaded.error()));
    incomplete_ = true;
    return;
  }
  hashes_ = std::move(fresh);
}

WatchedLists::Change WatchedLists::ReloadIfChanged() {
  Change change;
  if (Clock::now() < nextLook_) return change;
  nextLook_ = Clock::now() + kListsLookInterval;

  if (auto stamp = StampOf(database_.DatabasePath()); stamp != databaseStamp_) {
    databaseStamp_ = stamp;
    platform::Platform& platform = context_.platform;
    auto listed =
        std::make_shared<signatures::ModSignature>(platform.files(), platform.system(), database_.DatabasePath());
    if (auto loaded = listed->LoadSignatures(); !loaded) {
      context_.Err("kestrix-cli watch: the signature database changed and cannot be read (" +
                   signatures::LoadFailureText(loaded.error()) + "); the watch keeps the list it had");
    } else {
      (void)database_.LoadSignatures();
      change.listed = std::move(listed);
    }
  }
  if (StampOf(hashPath_) != hashStamp_) {
    const auto before = hashes_;
    LoadHashes();
    if (hashes_ == before) {
      context_.Err("kestrix-cli watch: the hash store changed and cannot be used; the watch keeps the entries it had");
    } else {
      change.hashes = true;
    }
  }
  return change;
}

}  // namespace cli
