// The listing parser on a 2,000-row listing beside awk splitting the same text into
// its first five fields, in the same run. awk's figure is a whole process; its start
// on an empty file is shown too.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "firewall/engine/ConnectionLines.h"

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::stoi(argv[1]) : 2000;
  std::string listing =
      "\r\nActive Connections\r\n\r\n  Proto  Local Address          Foreign Address        State           PID\r\n";
  char line[160];
  for (int i = 0; i < rows; ++i) {
    std::snprintf(line, sizeof line, "  TCP    192.168.%d.%d:%-5d       %d.%d.%d.%d:%-6s       %-15s %d\r\n", i / 250,
                  i % 250, 1024 + i, 10 + i % 200, i % 7, i % 13, i % 250, i % 3 == 0 ? "https" : "443",
                  i % 5 == 0 ? "TIME_WAIT" : "ESTABLISHED", 100 + i % 97);
    listing += line;
  }
  const auto folder = std::filesystem::temp_directory_path() / "kestrix-bench-listing";
  std::filesystem::create_directories(folder);
  const std::string text = (folder / "listing.txt").string(), empty = (folder / "empty.txt").string();
  bench::WriteFile(text, std::vector<uint8_t>(listing.begin(), listing.end()));
  bench::WriteFile(empty, {});

  const int rounds = 51;
  firewall::ConnectionTable table;
  const double parse = bench::BestSeconds(rounds, [&] { firewall::ParseConnectionLines(listing, table); });
  const std::string awk = "awk '{print $1, $2, $3, $4, $5}' ";
  const double awkText = bench::CommandSeconds(awk + text + " > /dev/null", rounds);
  const double awkEmpty = bench::CommandSeconds(awk + empty + " > /dev/null", rounds);
  std::printf("listing: %d rows, %zu bytes; records stored: %zu\n", rows, listing.size(), table.Count());
  std::printf("ParseConnectionLines  %8.3f ms (best of %d)\n", parse * 1e3, rounds);
  std::printf("awk (whole process)   %8.3f ms; on an empty file %.3f ms\n", awkText * 1e3, awkEmpty * 1e3);
  // awk's own splitting, without the start of its process.
  const double awkWork = awkText - awkEmpty;
  std::printf("parse / awk = %.2f; parse / awk's splitting alone = %.2f\n", parse / awkText,
              awkWork > 0 ? parse / awkWork : 0.0);
  std::filesystem::remove_all(folder);
  return parse <= 2 * awkText ? 0 : 1;
}
