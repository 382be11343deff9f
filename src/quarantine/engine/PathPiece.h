// The pieces of a path as the quarantine names its items: the folder with its
// separator, the last piece, and the last piece without its ".zeq".
#pragma once

#include <string>
#include <string_view>

namespace quarantine {

enum class PathPart {
  /// All pieces but the last, each followed by the separator: the folder, "C:\a\".
  Folder,
  /// The last piece whole: "b.txt".
  Last,
  /// The last piece up to (not including) its first ".zeq", or whole when it holds none.
  LastUpToZeq,
};

/// Splits `path` at every `separator` and gives the part asked for.
std::string PathPiece(std::string_view path, PathPart part, char separator = '\\');

}  // namespace quarantine
