// The classic system-colour table, the same on every platform.
#include "gfx/Color.h"

#include <array>

namespace gfx {
namespace {

class ClassicTable final : public SystemColors {
 public:
  Color Lookup(int index) const override {
    if (index < 0 || index >= static_cast<int>(kValues.size())) return colors::Black;
    return kValues[static_cast<std::size_t>(index)];
  }

 private:
  // The classic Windows scheme ("Windows Standard"), indexed as the system indexes it.
  static constexpr std::array<Color, sys::Count> kValues = {
      Rgb(212, 208, 200),  // ScrollBar
      Rgb(58, 110, 165),   // Desktop
      Rgb(10, 36, 106),    // ActiveCaption
      Rgb(128, 128, 128),  // InactiveCaption
      Rgb(212, 208, 200),  // Menu
      Rgb(255, 255, 255),  // Window
      Rgb(0, 0, 0),        // WindowFrame
      Rgb(0, 0, 0),        // MenuText
      Rgb(0, 0, 0),        // WindowText
      Rgb(255, 255, 255),  // CaptionText
      Rgb(212, 208, 200),  // ActiveBorder
      Rgb(212, 208, 200),  // InactiveBorder
      Rgb(128, 128, 128),  // AppWorkspace
      Rgb(10, 36, 106),    // Highlight
      Rgb(255, 255, 255),  // HighlightText
      Rgb(212, 208, 200),  // ButtonFace
      Rgb(128, 128, 128),  // ButtonShadow
      Rgb(128, 128, 128),  // GrayText
      Rgb(0, 0, 0),        // ButtonText
      Rgb(212, 208, 200),  // InactiveCaptionText
      Rgb(255, 255, 255),  // ButtonHighlight
      Rgb(64, 64, 64),     // DarkShadow3D
      Rgb(212, 208, 200),  // Light3D
      Rgb(0, 0, 0),        // InfoText
      Rgb(255, 255, 225),  // InfoBackground
      Rgb(181, 181, 181),  // (alternate button face)
      Rgb(0, 0, 128),      // HotLight
      Rgb(166, 202, 240),  // GradientActiveCaption
      Rgb(192, 192, 192),  // GradientInactiveCaption
      Rgb(10, 36, 106),    // MenuHighlight
      Rgb(212, 208, 200),  // MenuBar
  };
};

}  // namespace

const SystemColors& ClassicSystemColors() {
  static const ClassicTable table;
  return table;
}

}  // namespace gfx
