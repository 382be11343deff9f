// Text through FreeType from a font file: one face kept open for the program's life.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include "gfx/TextRenderer.h"

namespace gfx {
namespace {

class FreeTypeText final : public TextRenderer {
 public:
  ~FreeTypeText() override {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  bool Open(const std::string& path, int faceIndex) {
    if (FT_Init_FreeType(&library_) != 0) return false;
    return FT_New_Face(library_, path.c_str(), faceIndex, &face_) == 0 && FT_IS_SCALABLE(face_);
  }

  Size Measure(std::string_view text, const Font& font) const override {
    const std::u32string cps = DecodeUtf8(text);
    if (cps.empty() || !SetSize(font)) return Size{};
    int width = 0;
    for (char32_t cp : cps) {
      if (Load(cp, font)) width += static_cast<int>((face_->glyph->advance.x + 32) >> 6);
    }
    return Size{width, LineHeight()};
  }

  void Render(std::string_view text, const Font& font, const std::function<void(int, int, int)>& plot) const override {
    if (!SetSize(font)) return;
    const int baseline = static_cast<int>((face_->size->metrics.ascender + 32) >> 6);
    int pen = 0;
    for (char32_t cp : DecodeUtf8(text)) {
      if (!Load(cp, font)) continue;
      const FT_GlyphSlot slot = face_->glyph;
      const FT_Bitmap& bm = slot->bitmap;
      const int left = pen + slot->bitmap_left;
      const int top = baseline - slot->bitmap_top;
      for (unsigned row = 0; row < bm.rows; ++row) {
        const unsigned char* line = bm.buffer + static_cast<long>(row) * bm.pitch;
        for (unsigned col = 0; col < bm.width; ++col) {
          int coverage = 0;
          if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            coverage = ((line[col / 8] >> (7 - col % 8)) & 1) ? 255 : 0;
          } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            coverage = line[col];
          }
          if (coverage > 0) plot(left + static_cast<int>(col), top + static_cast<int>(row), coverage);
        }
      }
      if (font.underline) {
        const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        for (int x = 0; x < advance; ++x) plot(pen + x, baseline + 1, 255);
      }
      pen += static_cast<int>((slot->advance.x + 32) >> 6);
    }
  }

 private:
  bool SetSize(const Font& font) const {
    const int px = font.PixelHeight();
    return px > 0 && FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(px)) == 0;
  }

  int LineHeight() const {
    const FT_Size_Metrics& m = face_->size->metrics;
    return static_cast<int>(((m.ascender + 32) >> 6) - ((m.descender - 32) / 64));
  }

  // Loads and renders one glyph, monochrome as the small sizes of a Windows
  // bitmap font look; bold is synthesised.
  bool Load(char32_t cp, const Font& font) const {
    const FT_UInt index = FT_Get_Char_Index(face_, cp);
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return false;
    if (font.bold) FT_GlyphSlot_Embolden(face_->glyph);
    return FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_MONO) == 0;
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace

std::shared_ptr<const TextRenderer> OpenFontFile(const std::string& path, int faceIndex) {
  auto renderer = std::make_shared<FreeTypeText>();
  if (!renderer->Open(path, faceIndex)) return nullptr;
  return renderer;
}

}  // namespace gfx
