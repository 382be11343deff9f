// Text clean-up for what fixed-size platform buffers give back.
#include "app/TextHelpers.h"

namespace app {

std::string CutAtNul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

}  // namespace app
