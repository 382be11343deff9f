// Upper-casing of names as a Windows volume and the registry compare them, for the
// in-memory stores.
#pragma once

#include <string>
#include <string_view>

namespace platform {

/// The key a Windows volume compares names by: each character upper-cased by its
/// simple mapping (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic, full-width
/// Latin); other characters as they are. `name` must be valid UTF-8.
std::string FoldName(std::string_view name);

}  // namespace platform
