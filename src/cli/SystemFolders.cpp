// The folders of a Linux system's own files.
#include "cli/SystemFolders.h"

#include <array>

namespace cli {
namespace {

// The path's first folder ("usr" for /usr/bin/ls), and what follows it.
std::string_view FirstFolder(std::string_view path, std::string_view& rest) {
  path.remove_prefix(1);
  const size_t slash = path.find('/');
  rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace

bool IsUnderSystemFolder(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  std::string_view rest;
  const std::string_view first = FirstFolder(path, rest);
  if (first == "usr") return !(rest == "local" || rest.starts_with("local/"));
  constexpr std::array kSystem = {"bin", "sbin", "boot", "etc"};
  for (std::string_view folder : kSystem) {
    if (first == folder) return true;
  }
  return first.starts_with("lib");
}

}  // namespace cli
