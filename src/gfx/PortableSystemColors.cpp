// Off Windows the platform's system colours are the classic defaults.
#include "gfx/Color.h"

namespace gfx {

const SystemColors& PlatformSystemColors() { return ClassicSystemColors(); }

}  // namespace gfx
