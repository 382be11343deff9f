// How the software canvas turns text into pixels: a real font through FreeType
// where the build has it, a small built-in bitmap font everywhere.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "gfx/Font.h"
#include "gfx/Geometry.h"

namespace gfx {

class TextRenderer {
 public:
  virtual ~TextRenderer() = default;

  /// Advance width and line height of one line of UTF-8 text; {0, 0} for "".
  virtual Size Measure(std::string_view text, const Font& font) const = 0;

  /// Calls plot(x, y, coverage) for each pixel the glyphs touch, relative to the
  /// text's top-left, coverage 1..255 (255 fully inside a glyph).
  virtual void Render(std::string_view text, const Font& font,
                      const std::function<void(int x, int y, int coverage)>& plot) const = 0;
};

/// The built-in 5 × 7 bitmap font: ASCII glyphs; wide (CJK) characters as an
/// outlined square of the line height; anything else as '?'.
std::shared_ptr<const TextRenderer> BuiltinTextRenderer();

/// A FreeType renderer for the font file at `path` (face `faceIndex` of a
/// collection); nullptr when the build has no FreeType or the file cannot be
/// opened as a font.
std::shared_ptr<const TextRenderer> OpenFontFile(const std::string& path, int faceIndex = 0);

/// What a new raster canvas uses: the first font file found among the program's
/// known font paths (the environment variable KESTRIX_FONT first) through
/// FreeType, else the built-in font. Never null.
std::shared_ptr<const TextRenderer> DefaultTextRenderer();

/// The code points of a UTF-8 text; each invalid byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace gfx
