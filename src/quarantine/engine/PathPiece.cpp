// The pieces of a path as the quarantine names its items.
#include "quarantine/engine/PathPiece.h"

namespace quarantine {

std::string PathPiece(std::string_view path, PathPart part, char separator) {
  const size_t last = path.rfind(separator);
  if (part == PathPart::Folder)
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
  std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  if (part == PathPart::LastUpToZeq) name = name.substr(0, name.find(".zeq"));
  return std::string(name);
}

}  // namespace quarantine
