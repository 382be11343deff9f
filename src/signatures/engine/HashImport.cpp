// Importing hash lists into the store and removing hashes from it.
#include "signatures/engine/HashImport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace signatures {

std::string BareHashName(std::string_view title) {
  const size_t cut = title.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? title : title.substr(cut + 1));
}

base::Expected<void> ChangeHashStore(
    platform::Files& files, std::string_view path,
    const std::function<std::optional<std::vector<HashEntryView>>(const HashStore& current)>& change) {
  // The store is replaced by rename, so the lock is a file of its own beside it; every
  // writer takes it, in this program or another.
  std::string lockPath(path);
  lockPath += ".lock";
  auto lock = files.LockFile(lockPath);
  if (!lock) return lock.error();
  std::optional<std::vector<HashEntryView>> next;
  {
    // Read under the lock: another writer may have changed the store since any load.
    HashStore current;
    if (auto loaded = current.Load(files, path); !loaded) return loaded.error();
    next = change(current);
    // The view is let go before the rename: the entries point elsewhere.
  }
  if (!next) return {};
  auto bytes = EncodeHashStore(std::move(*next));
  if (!bytes) return bytes.error();
  return files.WriteAllAtomic(path, bytes->bytes());
}

base::Expected<ImportReport> ImportHashLists(platform::Files& files, std::string_view path,
                                             std::span<const HashList> lists, std::string_view namePrefix) {
  ImportReport report;
  size_t lines = 0;
  size_t nameRoom = 0;
  for (const HashList& list : lists) {
    const size_t listLines = static_cast<size_t>(std::count(list.bytes.begin(), list.bytes.end(), '\n')) + 1;
    lines += listLines;
    nameRoom += list.bytes.size() + listLines * namePrefix.size() + namePrefix.size() + list.title.size();
  }
  // The names that are not in the lists as they are (prefixed, unescaped, a list's own
  // name) go here. Room for all of them is taken first, so that it never moves and the
  // views into it stay good.
  std::string arena;
  arena.reserve(nameRoom);
  auto keep = [&](std::string_view first, std::string_view second) {
    const size_t at = arena.size();
    arena.append(first).append(second);
    return std::string_view(arena.data() + at, first.size() + second.size());
  };
  std::vector<HashEntryView> offered;
  offered.reserve(lines);
  for (size_t list = 0; list < lists.size(); ++list) {
    const std::string_view bareName = keep(namePrefix, BareHashName(lists[list].title));
    ForEachListLine(lists[list].bytes, [&](uint64_t number, std::string_view text) {
      const HashLine line = ParseHashLine(text);
      if (line.problem) {
        report.rejected.push_back({list, number, *line.problem});
        return;
      }
      if (!line.IsEntry()) return;
      std::string_view name = line.name;
      if (line.form == LineForm::BareHash) {
        name = bareName;
      } else if (line.escaped) {
        name = keep(namePrefix, LineName(line));
      } else if (!namePrefix.empty()) {
        name = keep(namePrefix, line.name);
      }
      offered.push_back({line.digest, line.size, name});
    });
  }

  // The entries in the store's order, each with its place in the input: of the lines
  // that give one entry, the first is taken. A key of bytes that compare as the order
  // does keeps a million entries' sort within the cache.
  struct Keyed {
    std::array<uint8_t, 42> key;
    uint32_t index;
  };
  std::vector<Keyed> order;
  order.reserve(offered.size());
  for (size_t i = 0; i < offered.size(); ++i) {
    const HashEntryView& entry = offered[i];
    Keyed& keyed = order.emplace_back();
    keyed.key[0] = static_cast<uint8_t>(entry.digest.kind);
    keyed.key[1] = entry.size ? 0 : 1;
    const uint64_t size = entry.size.value_or(0);
    for (int byte = 0; byte < 8; ++byte) keyed.key[2 + byte] = static_cast<uint8_t>(size >> (56 - 8 * byte));
    std::copy(entry.digest.bytes.begin(), entry.digest.bytes.end(), keyed.key.begin() + 10);
    keyed.index = static_cast<uint32_t>(i);
  }
  std::sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) {
    const int compared = std::memcmp(a.key.data(), b.key.data(), a.key.size());
    return compared != 0 ? compared < 0 : a.index < b.index;
  });
  std::vector<uint32_t> unique;
  unique.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && order[i - 1].key == order[i].key) {
      ++report.duplicates;
    } else {
      unique.push_back(order[i].index);
    }
  }
  order = {};

  std::vector<HashEntry> held;
  auto changed =
      ChangeHashStore(files, path, [&](const HashStore& current) -> std::optional<std::vector<HashEntryView>> {
        std::vector<HashEntryView> fresh;
        fresh.reserve(unique.size());
        for (uint32_t index : unique) {
          const HashEntryView& entry = offered[index];
          if (current.Contains(entry.digest, entry.size)) {
            ++report.alreadyPresent;
            continue;
          }
          if (!entry.size) ++report.addedAnySize;
          fresh.push_back(entry);
        }
        report.added = fresh.size();
        report.entries = current.EntryCount() + fresh.size();
        report.anySize = current.HasAnySize() || report.addedAnySize > 0;
        if (fresh.empty()) return std::nullopt;
        if (current.Empty()) return fresh;
        // Both in the store's order: merged, they need no sort.
        held = current.Entries();
        std::vector<HashEntryView> all;
        all.reserve(held.size() + fresh.size());
        auto before = [](const HashEntryView& a, const HashEntryView& b) { return ListingBefore(a, b); };
        std::vector<HashEntryView> heldViews;
        heldViews.reserve(held.size());
        for (const HashEntry& entry : held) heldViews.push_back(ViewOf(entry));
        std::merge(heldViews.begin(), heldViews.end(), fresh.begin(), fresh.end(), std::back_inserter(all), before);
        return all;
      });
  if (!changed) return changed.error();
  report.written = report.added > 0;
  return report;
}

base::Expected<uint64_t> RemoveHash(platform::Files& files, std::string_view path, const platform::Digest& digest) {
  uint64_t removed = 0;
  std::vector<HashEntry> kept;
  auto changed =
      ChangeHashStore(files, path, [&](const HashStore& current) -> std::optional<std::vector<HashEntryView>> {
        kept = current.Entries();
        const auto end =
            std::remove_if(kept.begin(), kept.end(), [&](const HashEntry& entry) { return entry.digest == digest; });
        removed = static_cast<uint64_t>(kept.end() - end);
        if (removed == 0) return std::nullopt;
        kept.erase(end, kept.end());
        std::vector<HashEntryView> views;
        views.reserve(kept.size());
        for (const HashEntry& entry : kept) views.push_back(ViewOf(entry));
        return views;
      });
  if (!changed) return changed.error();
  return removed;
}

}  // namespace signatures
