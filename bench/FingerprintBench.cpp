// Fingerprint rate over a folder of 10,000 files, beside a plain C loop that opens
// each file, reads its first 23,000 bytes and closes it.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/Platform.h"
#include "signatures/engine/Fingerprint.h"

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::stoi(argv[1]) : 10000;
  const auto folder = std::filesystem::temp_directory_path() / "kestrix-bench-fingerprint";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::mt19937 random(3);
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    // Sizes from empty to 64 KiB, most of them beyond the 23,000 bytes read.
    const size_t size = random() % 65536;
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    paths.push_back((folder / ("file" + std::to_string(i) + ".bin")).string());
    bench::WriteFile(paths.back(), bytes);
  }

  auto platform = platform::CreateNativePlatform();
  platform::Files& files = platform->files();
  size_t sink = 0;
  const int rounds = 5;
  const double plain = bench::BestSeconds(rounds, [&] {
    static unsigned char buffer[23000];
    for (const std::string& path : paths) {
      const int fd = open(path.c_str(), O_RDONLY);
      if (fd < 0) continue;
      sink += static_cast<size_t>(read(fd, buffer, sizeof buffer));
      close(fd);
    }
  });
  const double fingerprint = bench::BestSeconds(rounds, [&] {
    for (const std::string& path : paths) sink += signatures::GetFileFingerprint(files, path).size();
  });
  std::filesystem::remove_all(folder);

  std::printf("%d files (page cache warm), best of %d rounds\n", count, rounds);
  std::printf("%-30s %12.0f files/s\n", "plain open/read 23000/close", count / plain);
  std::printf("%-30s %12.0f files/s\n", "GetFileFingerprint", count / fingerprint);
  std::printf("fingerprint time / plain loop: %.2fx (target <= 1.2)   [%zu]\n", fingerprint / plain, sink % 10);
  return 0;
}
