// The hash store's figures: the lists the bench imports, and the store's load time
// and memory in one process.
//
//   bench_hashes hsb DIR LINES SPREAD   writes DIR/hashes-SPREAD.hsb, LINES SHA-256 lines:
//                         20 of them the digests and sizes of files of DIR/tree (their
//                         paths in DIR/hashes-SPREAD.found), the others random digests
//                         with sizes by SPREAD: "apart", 64 KiB to 64 MiB, evenly on a
//                         log scale, as executables are (no file of the tree is that
//                         large); "overlap", 1 to 65,535 bytes, every size the tree's
//                         non-empty files have, so that each of them must be read
//   bench_hashes load STORE ROUNDS   the median time of a load of STORE (page cache
//                         warm) and the memory the loaded store takes beside the raw
//                         bytes of its digests, after the load and after 1,000,000
//                         lookups by size
//   bench_hashes walk DIR ROUNDS   the floor under a scan that must know every file's
//                         size: the median time of a walk of DIR in C terms (getdents
//                         through readdir, each folder opened by its parent's handle),
//                         names only, and again with an fstatat of each entry for its
//                         size, as a hash store of sized entries needs
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Digests.h"
#include "platform/Platform.h"
#include "signatures/engine/HashStore.h"

namespace {

constexpr int kRealFiles = 20;

std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int MakeList(const std::string& dir, long lines, const std::string& spread) {
  namespace fs = std::filesystem;
  if (spread != "apart" && spread != "overlap") {
    std::fprintf(stderr, "SPREAD is apart or overlap\n");
    return 2;
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(dir) / "tree")) {
    if (entry.is_regular_file() && entry.file_size() > 0) files.push_back(entry.path().string());
  }
  if (files.size() < kRealFiles) {
    std::fprintf(stderr, "no tree in %s (run: bench_scan make %s)\n", dir.c_str(), dir.c_str());
    return 2;
  }
  std::sort(files.begin(), files.end());
  std::mt19937_64 random(2024);
  std::vector<std::string> chosen;
  for (int i = 0; i < kRealFiles; ++i) chosen.push_back(files[static_cast<size_t>(i) * files.size() / kRealFiles]);

  const std::string base = dir + "/hashes-" + spread;
  FILE* list = std::fopen((base + ".hsb").c_str(), "w");
  FILE* found = std::fopen((base + ".found").c_str(), "w");
  if (list == nullptr || found == nullptr) return 2;
  // The real files' lines spread through the list, not gathered at one end.
  const long every = lines / kRealFiles;
  size_t next = 0;
  for (long line = 0; line < lines; ++line) {
    if (next < chosen.size() && line % every == every / 2) {
      const std::vector<uint8_t> content = ReadWhole(chosen[next]);
      const auto digest = platform::DigestOf(platform::DigestKind::Sha256, content);
      if (!digest) return 2;
      std::fprintf(list, "%s:%zu:Bench.Real-%zu\n", platform::ToHex(*digest).c_str(), content.size(), next);
      std::fprintf(found, "%s\n", chosen[next].c_str());
      ++next;
      continue;
    }
    platform::Digest digest;
    for (size_t i = 0; i < 32; i += 8) {
      const uint64_t word = random();
      std::memcpy(digest.bytes.data() + i, &word, 8);
    }
    uint64_t size;
    if (spread == "apart") {
      const double exponent = 16.0 + 10.0 * std::uniform_real_distribution<double>(0.0, 1.0)(random);
      size = static_cast<uint64_t>(std::exp2(exponent));
    } else {
      // clamscan refuses a .hsb line of size 0, and an empty file has no content to list.
      size = 1 + random() % 65535;
    }
    std::fprintf(list, "%s:%llu:Bench.Filler-%ld\n", platform::ToHex(digest).c_str(),
                 static_cast<unsigned long long>(size), line);
  }
  std::fclose(list);
  std::fclose(found);
  std::printf("wrote %ld lines to %s.hsb (%zu of real files, listed in %s.found)\n", lines, base.c_str(), next,
              base.c_str());
  return 0;
}

// The resident memory of this process, in bytes.
uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t total = 0;
  uint64_t resident = 0;
  statm >> total >> resident;
  return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

int Load(const std::string& path, int rounds) {
  auto platform = platform::CreateNativePlatform();
  {
    // The page cache warm, and the library's first use out of the figures.
    signatures::HashStore warm;
    if (!warm.Load(platform->files(), path)) {
      std::fprintf(stderr, "%s does not load\n", path.c_str());
      return 2;
    }
  }
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    signatures::HashStore store;
    const auto start = std::chrono::steady_clock::now();
    (void)store.Load(platform->files(), path);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
  }
  std::sort(times.begin(), times.end());

  const uint64_t before = ResidentBytes();
  signatures::HashStore store;
  (void)store.Load(platform->files(), path);
  const uint64_t loaded = ResidentBytes();
  std::mt19937_64 random(5);
  uint64_t candidates = 0;
  for (int i = 0; i < 1000000; ++i) candidates += store.KindsForSize(random() % (64u << 20)) != 0;
  const uint64_t afterLookups = ResidentBytes();
  uint64_t raw = 0;
  for (platform::DigestKind kind : platform::kDigestKinds) {
    const signatures::HashCounts counts = store.Counts(kind);
    raw += (counts.sized + counts.any) * platform::DigestLength(kind);
  }
  std::printf("store: %s, %llu entries, %llu bytes\n", path.c_str(),
              static_cast<unsigned long long>(store.EntryCount()),
              static_cast<unsigned long long>(std::filesystem::file_size(path)));
  std::printf("  load, median of %d (page cache warm) : %8.2f ms  (target: at most 30 ms)\n", rounds,
              times[times.size() / 2]);
  std::printf(
      "  memory after the load             : %8.2f MB = %.3fx the raw digests (%.2f MB; target: at most 1.2x)\n",
      static_cast<double>(loaded - before) / 1e6, static_cast<double>(loaded - before) / static_cast<double>(raw),
      static_cast<double>(raw) / 1e6);
  std::printf("  memory after 1,000,000 lookups    : %8.2f MB = %.3fx  (%llu sizes were candidates)\n",
              static_cast<double>(afterLookups - before) / 1e6,
              static_cast<double>(afterLookups - before) / static_cast<double>(raw),
              static_cast<unsigned long long>(candidates));
  return 0;
}

// Walks the folder `fd` (closed here) and all below it; the sum of the sizes when
// `sizes`, else of the entries.
uint64_t WalkFolder(int fd, bool sizes) {
  DIR* folder = ::fdopendir(fd);
  if (folder == nullptr) {
    ::close(fd);
    return 0;
  }
  uint64_t sum = 0;
  std::vector<std::string> below;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (entry->d_type == DT_DIR) {
      below.emplace_back(name);
    } else if (!sizes) {
      ++sum;
    } else if (struct stat st{}; ::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      sum += static_cast<uint64_t>(st.st_size);
    }
  }
  for (const std::string& name : below) {
    const int child = ::openat(::dirfd(folder), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child >= 0) sum += WalkFolder(child, sizes);
  }
  ::closedir(folder);
  return sum;
}

int Walk(const std::string& root, int rounds) {
  for (const bool sizes : {false, true}) {
    std::vector<double> times;
    uint64_t sum = 0;
    for (int round = 0; round < rounds; ++round) {
      const auto start = std::chrono::steady_clock::now();
      sum = WalkFolder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), sizes);
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      times.push_back(took.count());
    }
    std::sort(times.begin(), times.end());
    std::printf("  C walk of %s, %s (median of %d): %8.2f ms  (%llu)\n", root.c_str(),
                sizes ? "with each file's size" : "names only          ", rounds, times[times.size() / 2],
                static_cast<unsigned long long>(sum));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::string(argv[1]) == "hsb") return MakeList(argv[2], std::stol(argv[3]), argv[4]);
  if (argc >= 3 && std::string(argv[1]) == "load") return Load(argv[2], argc > 3 ? std::stoi(argv[3]) : 21);
  if (argc >= 3 && std::string(argv[1]) == "walk") return Walk(argv[2], argc > 3 ? std::stoi(argv[3]) : 5);
  std::fprintf(stderr, "usage: bench_hashes hsb DIR LINES apart|overlap | load STORE [ROUNDS] | walk DIR [ROUNDS]\n");
  return 2;
}
