// pe-resource FILE TYPE [NAME] — writes one resource of a Windows program to standard
// output, found with our own PE reader: TYPE and NAME by number, the type's first name
// when NAME is left out ("pe-resource Kestrix.exe 24 1" is the manifest the loader
// reads). Exit 1 when the file holds no such resource, 2 on a bad call or a file that
// cannot be read. The package checks read the i686 programs with it.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/PeResourceReader.h"

namespace {

std::optional<uint16_t> Number(std::string_view text) {
  uint16_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: pe-resource FILE TYPE [NAME]\n");
    return 2;
  }
  const auto type = Number(argv[2]);
  const auto name = argc == 4 ? Number(argv[3]) : std::nullopt;
  if (!type || (argc == 4 && !name)) {
    std::fprintf(stderr, "pe-resource: TYPE and NAME are numbers\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "pe-resource: cannot read %s\n", argv[1]);
    return 2;
  }
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto resource = platform::pe::ExtractResource(file, {*type, name});
  if (!resource) {
    std::fprintf(stderr, "pe-resource: %s holds no resource %s%s%s\n", argv[1], argv[2], argc == 4 ? " " : "",
                 argc == 4 ? argv[3] : "");
    return 1;
  }
  return std::fwrite(resource->data(), 1, resource->size(), stdout) == resource->size() ? 0 : 2;
}
