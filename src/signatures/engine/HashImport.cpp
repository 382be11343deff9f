// Importing hash lists into the store and removing hashes from it.
#include "signatures/engine/HashImport.h"

#include <algorithm>
#include <numeric>

namespace signatures {

std::string BareHashName(std::string_view title) {
  const size_t cut = title.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? title : title.substr(cut + 1));
}

base::Expected<void> ChangeHashStore(
    platform::Files& files, std::string_view path,
    const std::function<std::optional<std::vector<HashEntry>>(const HashStore& current)>& change) {
  // The store is replaced by rename, so the lock is a file of its own beside it; every
  // writer takes it, in this program or another.
  std::string lockPath(path);
  lockPath += ".lock";
  auto lock = files.LockFile(lockPath);
  if (!lock) return lock.error();
  std::optional<std::vector<HashEntry>> next;
  {
    // Read under the lock: another writer may have changed the store since any load.
    HashStore current;
    if (auto loaded = current.Load(files, path); !loaded) return loaded.error();
    next = change(current);
    // The view is let go before the rename: the entries are copies.
  }
  if (!next) return {};
  auto bytes = EncodeHashStore(std::move(*next));
  if (!bytes) return bytes.error();
  return files.WriteAllAtomic(path, *bytes);
}

base::Expected<ImportReport> ImportHashLists(platform::Files& files, std::string_view path,
                                             std::span<const HashList> lists, std::string_view namePrefix) {
  ImportReport report;
  std::vector<HashEntry> offered;
  for (size_t list = 0; list < lists.size(); ++list) {
    std::string bareName(namePrefix);
    bareName += BareHashName(lists[list].title);
    ForEachListLine(lists[list].bytes, [&](uint64_t number, std::string_view text) {
      HashLine line = ParseHashLine(text);
      if (line.problem) {
        report.rejected.push_back({list, number, *line.problem});
        return;
      }
      if (!line.IsEntry()) return;
      std::string name;
      if (line.form == LineForm::BareHash) {
        name = bareName;
      } else {
        name.reserve(namePrefix.size() + line.name.size());
        name.append(namePrefix).append(line.name);
      }
      offered.push_back({line.digest, line.size, std::move(name)});
    });
  }

  // Of the lines that give one entry the first is taken; a stable order keeps the
  // input's order among equals.
  std::vector<uint32_t> order(offered.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return ListingBefore(offered[a], offered[b]); });
  std::vector<bool> repeated(offered.size());
  for (size_t i = 1; i < order.size(); ++i) {
    if (SameListing(offered[order[i - 1]], offered[order[i]])) repeated[order[i]] = true;
  }
  report.duplicates = static_cast<uint64_t>(std::count(repeated.begin(), repeated.end(), true));

  auto changed = ChangeHashStore(files, path, [&](const HashStore& current) -> std::optional<std::vector<HashEntry>> {
    std::vector<HashEntry> fresh;
    for (size_t i = 0; i < offered.size(); ++i) {
      if (repeated[i]) continue;
      if (current.Contains(offered[i].digest, offered[i].size)) {
        ++report.alreadyPresent;
        continue;
      }
      if (!offered[i].size) ++report.addedAnySize;
      fresh.push_back(std::move(offered[i]));
    }
    report.added = fresh.size();
    report.entries = current.EntryCount() + fresh.size();
    report.anySize = current.HasAnySize() || report.addedAnySize > 0;
    if (fresh.empty()) return std::nullopt;
    std::vector<HashEntry> all = current.Entries();
    all.insert(all.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    return all;
  });
  if (!changed) return changed.error();
  report.written = report.added > 0;
  return report;
}

base::Expected<uint64_t> RemoveHash(platform::Files& files, std::string_view path, const platform::Digest& digest) {
  uint64_t removed = 0;
  auto changed = ChangeHashStore(files, path, [&](const HashStore& current) -> std::optional<std::vector<HashEntry>> {
    std::vector<HashEntry> kept = current.Entries();
    const auto end =
        std::remove_if(kept.begin(), kept.end(), [&](const HashEntry& entry) { return entry.digest == digest; });
    removed = static_cast<uint64_t>(kept.end() - end);
    if (removed == 0) return std::nullopt;
    kept.erase(end, kept.end());
    return kept;
  });
  if (!changed) return changed.error();
  return removed;
}

}  // namespace signatures
