// Builds without FreeType draw text with the built-in font only.
#include "gfx/TextRenderer.h"

namespace gfx {

std::shared_ptr<const TextRenderer> OpenFontFile(const std::string&, int) { return nullptr; }

}  // namespace gfx
