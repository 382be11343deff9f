// Shared pieces of the benchmark programs: timing, test data, running commands.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

/// Seconds taken by `work`, best of `rounds` runs.
template <class Work>
double BestSeconds(int rounds, Work&& work) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

/// Deterministic mixed content: a third English-like text, a third executable-like
/// bytes (instructions, zero padding, tables), a third random bytes, in 64 KiB runs.
std::vector<uint8_t> MixedContent(size_t size, uint32_t seed);

/// Runs a shell command and returns its wall-clock seconds (best of `rounds`), or a
/// negative value when it fails.
double CommandSeconds(const std::string& command, int rounds);

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace bench
