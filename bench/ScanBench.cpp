// Scan throughput over a large tree, beside a plain C walk that lists the same tree
// and reads the first 23,000 bytes of the same files (the floor).
//
//   bench_scan make DIR   writes DIR/tree (100,000 files in 1,000 folders, a tenth of
//                         them of scanned types), DIR/app/Signature.ZEQGuard (32,768
//                         records, 100 of them matching files of the tree),
//                         DIR/threats.txt (the matching files) and
//                         DIR/filler.hdb (32,668 hash records for clamscan)
//   bench_scan run DIR [ROUNDS]   times both walks over DIR/tree, best of ROUNDS
//   bench_scan rate DIR TREE ROUNDS   times the scan engine alone over TREE with
//                         DIR's database, best of ROUNDS: "<entries> <seconds>"
//   bench_scan tree DIR ENTRIES   writes DIR with ENTRIES entries, empty files in
//                         folders of 100 (a tenth of scanned types), for growth runs
//   bench_scan floor TREE   the plain C walk of TREE once, as a process of its own
//                         (the whole-process floor that bench/run-scan-bench.sh times
//                         kestrix-cli scan against): prints "<entries>"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "base/OleDate.h"
#include "platform/Platform.h"
#include "scanner/engine/ModScanning.h"
#include "signatures/engine/Fingerprint.h"
#include "signatures/engine/ModSignature.h"

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;
constexpr int kRecords = 32768;
constexpr int kThreats = 100;

const char* const kScannedExtensions[] = {".exe", ".dll", ".txt", ".htm", ".com",
                                          ".scr", ".bat", ".inf", ".sys", ".html"};
const char* const kOtherExtensions[] = {".dat", ".bin", ".jpg", ".zip", ".pdf", ".png", ".mp3", ".ogg", ".xml", ".cfg"};

std::string Hex8(std::mt19937& random) {
  static const char* digits = "0123456789ABCDEF";
  std::string text(8, '0');
  text[0] = digits[1 + random() % 15];  // no leading zero, as fingerprints are written
  for (int i = 1; i < 8; ++i) text[i] = digits[random() % 16];
  return text;
}

int Make(const std::string& dir) {
  namespace fs = std::filesystem;
  const fs::path root(dir);
  fs::create_directories(root / "tree");
  fs::create_directories(root / "app");
  std::mt19937 random(42);
  std::vector<uint8_t> pool = bench::MixedContent(1 << 20, 7);
  std::vector<std::string> scanned;
  for (int folder = 0; folder < kFolders; ++folder) {
    char name[32];
    std::snprintf(name, sizeof name, "folder%04d", folder);
    const fs::path folderPath = root / "tree" / name;
    fs::create_directories(folderPath);
    for (int file = 0; file < kFilesPerFolder; ++file) {
      const bool isScanned = file % 10 == 3;
      const char* extension = isScanned ? kScannedExtensions[random() % 10] : kOtherExtensions[random() % 10];
      const size_t size = isScanned ? random() % 65536 : random() % 16384;
      const size_t offset = random() % (pool.size() - 65536);
      std::vector<uint8_t> content(pool.begin() + static_cast<long>(offset),
                                   pool.begin() + static_cast<long>(offset + size));
      for (size_t i = 0; i < content.size(); i += 499) content[i] = static_cast<uint8_t>(random());
      const std::string path = (folderPath / ("file" + std::to_string(file) + extension)).string();
      bench::WriteFile(path, content);
      if (isScanned && size > 23000) scanned.push_back(path);
    }
  }
  // Threats: files of the tree that a database record (and a hash record) matches.
  auto platform = platform::CreateNativePlatform();
  std::vector<signatures::SignatureRecord> records;
  FILE* threats = std::fopen((root / "threats.txt").string().c_str(), "w");
  for (int i = 0; i < kThreats && i < static_cast<int>(scanned.size()); ++i) {
    const std::string& path = scanned[static_cast<size_t>(i) * scanned.size() / kThreats];
    records.push_back(
        {"Bench.Threat-" + std::to_string(i), "", signatures::GetFileFingerprint(platform->files(), path), "", ""});
    std::fprintf(threats, "%s\n", path.c_str());
  }
  std::fclose(threats);
  FILE* hdb = std::fopen((root / "filler.hdb").string().c_str(), "w");
  for (int i = static_cast<int>(records.size()); i < kRecords; ++i) {
    records.push_back({"Bench.Filler-" + std::to_string(i), "", Hex8(random), "", ""});
    std::string md5;
    for (int j = 0; j < 4; ++j) md5 += Hex8(random);
    for (char& ch : md5) ch = static_cast<char>(std::tolower(ch));
    std::fprintf(hdb, "%s:%u:Bench.Filler-%d\n", md5.c_str(), static_cast<unsigned>(random() % 65536), i);
  }
  std::fclose(hdb);
  // The database file in one write: header, then the records as stored.
  std::vector<uint8_t> bytes(12);
  const int32_t count = static_cast<int32_t>(records.size());
  const double date = base::ToOleDate(platform->system().Now());
  std::memcpy(bytes.data(), &count, 4);
  std::memcpy(bytes.data() + 4, &date, 8);
  for (const auto& record : records) {
    const std::string stored = *signatures::EncodeRecord(record);
    bytes.insert(bytes.end(), stored.begin(), stored.end());
  }
  bench::WriteFile((root / "app" / "Signature.ZEQGuard").string(), bytes);
  std::printf("made %d files in %d folders, %zu files of scanned types over 23,000 bytes, %d records\n",
              kFolders * kFilesPerFolder, kFolders, scanned.size(), count);
  return 0;
}

bool ScannedByExtension(const char* name) {
  const size_t length = std::strlen(name);
  char piece[4] = {0, 0, 0, 0};
  const char* tail = name + (length > 3 ? length - 3 : 0);
  for (int i = 0; tail[i] != '\0'; ++i) piece[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(tail[i])));
  return std::strstr(scanner::kScanTypeList.data(), piece) != nullptr;
}

// The floor: list every folder, read the first 23,000 bytes of each file of a scanned type.
size_t PlainWalk(const std::string& top, size_t& entries) {
  static unsigned char buffer[23000];
  size_t sink = 0;
  std::vector<std::string> stack{top};
  while (!stack.empty()) {
    const std::string folder = std::move(stack.back());
    stack.pop_back();
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) continue;
    while (const dirent* item = readdir(dir)) {
      if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
      ++entries;
      const std::string path = folder + "/" + item->d_name;
      if (item->d_type == DT_DIR) stack.push_back(path);
      if (item->d_type == DT_REG && ScannedByExtension(item->d_name)) {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0) continue;
        const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
        if (n > 0) sink += static_cast<size_t>(n) + buffer[511];
        close(fd);
      }
    }
    closedir(dir);
  }
  return sink;
}

class CountingObserver final : public scanner::ScanObserver {
 public:
  void OnDetection(const scanner::Detection&) override { ++detections; }
  size_t detections = 0;
};

int Run(const std::string& dir, int rounds) {
  const std::string tree = dir + "/tree";
  auto platform = platform::CreateNativePlatform();
  signatures::ModSignature store(platform->files(), platform->system(), dir + "/app/Signature.ZEQGuard");
  if (!store.LoadSignatures()) {
    std::fprintf(stderr, "no database in %s/app (run: bench_scan make %s)\n", dir.c_str(), dir.c_str());
    return 2;
  }
  size_t plainEntries = 0;
  size_t sink = 0;
  size_t objects = 0;
  size_t detections = 0;
  // Warm the page cache once with each.
  sink += PlainWalk(tree, plainEntries);
  double floor = 1e300;
  double scan = 1e300;
  for (int round = 0; round < rounds; ++round) {
    floor = std::min(floor, bench::BestSeconds(1, [&] {
                       plainEntries = 0;
                       sink += PlainWalk(tree, plainEntries);
                     }));
    scan = std::min(scan, bench::BestSeconds(1, [&] {
                      scanner::ModScanning scanning(*platform, store);
                      CountingObserver observer;
                      scanning.ScanFolder(tree, observer);
                      objects = scanning.ScannedObjectCount();
                      detections = observer.detections;
                    }));
  }
  std::printf("tree: %zu entries, %d signature records, best of %d rounds (page cache warm)\n", objects,
              static_cast<int>(store.Records().size()), rounds);
  std::printf("  plain C walk + 23,000-byte reads : %8.3f s  %10.0f entries/s\n", floor,
              static_cast<double>(plainEntries) / floor);
  std::printf("  Kestrix scan engine              : %8.3f s  %10.0f entries/s  (%zu detections)\n", scan,
              static_cast<double>(objects) / scan, detections);
  std::printf("  engine / floor                   : %8.2fx  (target: at most 1.3x)\n", scan / floor);
  return sink == 0 ? 1 : 0;
}

// The scan engine alone over TREE, best of ROUNDS: "<entries> <seconds>", for growth runs,
// where a whole process's start-up would hide the walk's rate on a small tree.
int Rate(const std::string& dir, const std::string& tree, int rounds) {
  auto platform = platform::CreateNativePlatform();
  signatures::ModSignature store(platform->files(), platform->system(), dir + "/app/Signature.ZEQGuard");
  if (!store.LoadSignatures()) return 2;
  size_t objects = 0;
  const double seconds = bench::BestSeconds(rounds, [&] {
    scanner::ModScanning scanning(*platform, store);
    CountingObserver observer;
    scanning.ScanFolder(tree, observer);
    objects = scanning.ScannedObjectCount();
  });
  std::printf("%zu %.6f\n", objects, seconds);
  return 0;
}

// Empty files only: the cost measured is the walk's and the bookkeeping's, which is
// what must stay linear as a tree grows.
int MakeTree(const std::string& dir, long entries) {
  namespace fs = std::filesystem;
  long made = 0;
  for (long folder = 0; made < entries; ++folder) {
    char name[32];
    std::snprintf(name, sizeof name, "folder%06ld", folder);
    const fs::path folderPath = fs::path(dir) / name;
    fs::create_directories(folderPath);
    ++made;
    for (int file = 0; file < kFilesPerFolder - 1 && made < entries; ++file, ++made) {
      const char* extension = file % 10 == 3 ? kScannedExtensions[file % 10] : kOtherExtensions[file % 10];
      const std::string path = (folderPath / ("file" + std::to_string(file) + extension)).string();
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::close(fd) != 0) {
        std::perror(path.c_str());
        return 2;
      }
    }
  }
  std::printf("made %ld entries in %s\n", made, dir.c_str());
  return 0;
}

int Floor(const std::string& tree) {
  size_t entries = 0;
  const size_t sink = PlainWalk(tree, entries);
  std::printf("%zu\n", entries);
  // Nothing read is a broken tree, not a fast floor.
  return entries == 0 || sink == 0 ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "floor") return Floor(argv[2]);
  if (argc >= 4 && std::string(argv[1]) == "tree") return MakeTree(argv[2], std::stol(argv[3]));
  if (argc >= 5 && std::string(argv[1]) == "rate") return Rate(argv[2], argv[3], std::stoi(argv[4]));
  if (argc >= 3 && std::string(argv[1]) == "make") return Make(argv[2]);
  if (argc >= 3 && std::string(argv[1]) == "run") return Run(argv[2], argc > 3 ? std::stoi(argv[3]) : 5);
  std::fprintf(
      stderr, "usage: bench_scan make DIR | run DIR [ROUNDS] | tree DIR ENTRIES | rate DIR TREE ROUNDS | floor TREE\n");
  return 2;
}
