// Timing, test data and command helpers for the benchmarks.
#include "BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <random>

namespace bench {

std::vector<uint8_t> MixedContent(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "the ", "scan ", "file ",  "of ",     "and ", "process ", "quarantine ", "registry ", "a ",     "to ",
      "in ",  "is ",   "virus ", "system ", "\r\n", "windows ", "program ",    "data ",     "value ", "key "};
  std::mt19937 random(seed);
  std::vector<uint8_t> out;
  out.reserve(size);
  constexpr size_t kRun = 64 * 1024;
  int kind = 0;
  while (out.size() < size) {
    const size_t end = std::min(size, out.size() + kRun);
    switch (kind) {
      case 0:
        while (out.size() < end) {
          const char* word = kWords[random() % 20];
          for (const char* p = word; *p && out.size() < end; ++p) out.push_back(static_cast<uint8_t>(*p));
        }
        break;
      case 1:
        while (out.size() < end) {
          const uint32_t pick = random() % 10;
          if (pick < 3) {
            out.push_back(0);  // padding and small immediates
          } else if (pick < 6) {
            static const uint8_t kOps[] = {0x8B, 0x89, 0xE8, 0xFF, 0x55, 0xC3, 0x83, 0x48, 0x0F, 0x85};
            out.push_back(kOps[random() % 10]);
          } else {
            out.push_back(static_cast<uint8_t>(random() % 64));
          }
        }
        break;
      default:
        while (out.size() < end) out.push_back(static_cast<uint8_t>(random()));
        break;
    }
    kind = (kind + 1) % 3;
  }
  return out;
}

double CommandSeconds(const std::string& command, int rounds) {
  bool failed = false;
  const double seconds = BestSeconds(rounds, [&] { failed |= std::system(command.c_str()) != 0; });
  return failed ? -1 : seconds;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

}  // namespace bench
