// Choosing a text renderer, and the UTF-8 decoding the renderers share.
#include "gfx/TextRenderer.h"

#include <cstdlib>

namespace gfx {

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    bool ok = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
      } else {
        cp = (cp << 6) | (b & 0x3F);
      }
    }
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::shared_ptr<const TextRenderer> DefaultTextRenderer() {
  static const std::shared_ptr<const TextRenderer> chosen = [] {
    std::shared_ptr<const TextRenderer> r;
    if (const char* env = std::getenv("KESTRIX_FONT"); env != nullptr && *env != '\0') {
      r = OpenFontFile(env);
    }
    // A font with the Chinese glyphs first: every caption of the program is Chinese.
    // Face 2 of WenQuanYi Zen Hei ("Sharp") carries hand-tuned bitmaps for the
    // small sizes, which read like the bitmap glyphs Windows shows at 9 points.
    struct Candidate {
      const char* path;
      int face;
    };
    for (const Candidate& c : {Candidate{"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 2},
                               Candidate{"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0},
                               Candidate{"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
                               Candidate{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0}}) {
      if (r) break;
      r = OpenFontFile(c.path, c.face);
    }
    return r ? r : BuiltinTextRenderer();
  }();
  return chosen;
}

}  // namespace gfx
