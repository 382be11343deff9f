// Container encode and decode throughput on 64 MiB of mixed content, beside gzip -1
// compression and gzip -d decompression of the same input in the same run.
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "quarantine/engine/ClsHuffman.h"

int main(int argc, char** argv) {
  const size_t size = (argc > 1 ? std::stoul(argv[1]) : 64) * 1024 * 1024;
  const int rounds = 3;
  const std::vector<uint8_t> input = bench::MixedContent(size, 1);
  const double mb = static_cast<double>(size) / 1e6;

  quarantine::ClsHuffman huffman;
  std::vector<uint8_t> container;
  const double encode = bench::BestSeconds(rounds, [&] {
    container = input;
    huffman.EncodeByte(container, container.size());
  });
  std::vector<uint8_t> decoded;
  bool ok = true;
  const double decode = bench::BestSeconds(rounds, [&] {
    decoded = container;
    ok &= huffman.DecodeByte(decoded, decoded.size()).ok();
  });
  if (!ok || decoded != input) {
    std::fprintf(stderr, "container round trip failed\n");
    return 1;
  }

  const auto folder = std::filesystem::temp_directory_path() / "kestrix-bench-container";
  std::filesystem::create_directories(folder);
  const std::string in = (folder / "input.bin").string();
  const std::string gz = (folder / "input.bin.gz").string();
  bench::WriteFile(in, input);
  // Reading the input once first puts it in the page cache for both commands.
  const double gzip1 = bench::CommandSeconds("gzip -1 -c '" + in + "' > '" + gz + "'", rounds);
  const double gunzip = bench::CommandSeconds("gzip -d -c '" + gz + "' > /dev/null", rounds);
  const auto gzSize = std::filesystem::file_size(gz);
  std::filesystem::remove_all(folder);

  std::printf("input: %.1f MB of mixed content (text, executable-like, random)\n", mb);
  std::printf("%-22s %10s %12s\n", "", "MB/s", "output");
  std::printf("%-22s %10.1f %11.1f%%\n", "container encode", mb / encode, 100.0 * container.size() / size);
  std::printf("%-22s %10.1f\n", "container decode", mb / decode);
  std::printf("%-22s %10.1f %11.1f%%\n", "gzip -1", mb / gzip1, 100.0 * gzSize / size);
  std::printf("%-22s %10.1f\n", "gzip -d", mb / gunzip);
  std::printf("encode / gzip -1: %.2fx (target >= 2)   decode / gzip -d: %.2fx (target >= 1)\n", gzip1 / encode,
              gunzip / decode);
  return 0;
}
