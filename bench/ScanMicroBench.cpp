// The scan's per-entry work in isolation: the type filter, the fingerprint of a head
// already read, and the look-up in a 32,768-record store.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "scanner/engine/ModScanning.h"
#include "signatures/engine/Fingerprint.h"
#include "signatures/engine/ModSignature.h"

namespace {

void BM_IsScannedType(benchmark::State& state) {
  // The mix holds scanned and other types, an upper-case extension, a non-ASCII name and one
  // without an extension; the loop cycles through all eight, so the time is an average over them.
  const std::vector<std::string> names = {"setup.exe",  "photo.jpg",    "index.html", "archive.zip",
                                          "readme.TXT", "病毒样本.dll", "noext",      "a.db"};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(scanner::IsScannedType(names[i++ % names.size()]));
}
BENCHMARK(BM_IsScannedType);

void BM_FingerprintOfHead(benchmark::State& state) {
  // Filled once from a fixed seed before the timed loop, so each run fingerprints the same 23,000
  // bytes.
  std::vector<uint8_t> head(23000);
  std::mt19937 random(1);
  for (auto& b : head) b = static_cast<uint8_t>(random());
  for (auto _ : state) benchmark::DoNotOptimize(signatures::FingerprintOfHead(head));
}
BENCHMARK(BM_FingerprintOfHead);

void BM_LookupIn32768Records(benchmark::State& state) {
  platform::fake::FakePlatform fake;
  std::mt19937 random(2);
  // The header: the record count in bytes 0 to 3, then an eight-byte date left at zero.
  std::vector<uint8_t> bytes(12);
  const int32_t count = 32768;
  std::memcpy(bytes.data(), &count, 4);
  std::vector<std::string> fingerprints;
  for (int i = 0; i < count; ++i) {
    char hex[16];
    // Setting bit 28 keeps the top digit from being zero, so each fingerprint has eight digits:
    // 0x00000ABC becomes 10000ABC. The six-digit probe below can therefore never equal one.
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(random()) | 0x10000000u);
    fingerprints.push_back(hex);
    const std::string stored = *signatures::EncodeRecord({"Kind.Name" + std::to_string(i), "", hex, "", ""});
    bytes.insert(bytes.end(), stored.begin(), stored.end());
  }
  (void)fake.fakeFiles().AddFile("C:\\Kestrix\\Signature.ZEQGuard", bytes);
  signatures::ModSignature store(fake.files(), fake.system(), "C:\\Kestrix\\Signature.ZEQGuard");
  (void)store.LoadSignatures();
  size_t i = 0;
  for (auto _ : state) {
    // Half hits, half misses.
    const std::string& probe = (i % 2 == 0) ? fingerprints[i % fingerprints.size()] : std::string("ABCDEF");
    // Both arms of the conditional end in a temporary string, so building it is timed along with
    // the look-up.
    benchmark::DoNotOptimize(store.FindByFingerprint(probe).size());
    ++i;
  }
}
BENCHMARK(BM_LookupIn32768Records);

}  // namespace
