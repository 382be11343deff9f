// Text clean-up for what fixed-size platform buffers give back.
#pragma once

#include <string>
#include <string_view>

namespace app {

/// The text up to its first NUL; the whole text when it holds none.
std::string CutAtNul(std::string_view text);

}  // namespace app
