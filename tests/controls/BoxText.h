// A text renderer for tests: every character is a solid 6 × 10 box, so caption
// pixels are known exactly whatever fonts the machine has.
#pragma once

#include "gfx/TextRenderer.h"

namespace controls::testing {

class BoxText final : public gfx::TextRenderer {
 public:
  static constexpr int kCharWidth = 6;
  static constexpr int kHeight = 10;

  gfx::Size Measure(std::string_view text, const gfx::Font&) const override {
    const auto n = static_cast<int>(gfx::DecodeUtf8(text).size());
    return n == 0 ? gfx::Size{} : gfx::Size{n * kCharWidth, kHeight};
  }
  void Render(std::string_view text, const gfx::Font& font,
              const std::function<void(int, int, int)>& plot) const override {
    const gfx::Size box = Measure(text, font);
    for (int y = 0; y < box.height; ++y) {
      for (int x = 0; x < box.width; ++x) plot(x, y, 255);
    }
  }
};

inline std::shared_ptr<const gfx::TextRenderer> Boxes() { return std::make_shared<BoxText>(); }

}  // namespace controls::testing
