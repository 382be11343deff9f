// The program's own progress bar: segmented blue blocks in a rounded grey frame
// (style 0) and nine other looks, painted onto any Canvas.
#pragma once

#include <optional>

#include "controls/Host.h"
#include "controls/PropertyBag.h"
#include "gfx/Canvas.h"

namespace controls {

class ProgressBar {
 public:
  /// A new bar: Max 100, Min 0, value 0, style 0, horizontal, both colours the
  /// system highlight colour resolved now, the default font. `host` and `colors`
  /// must outlive the bar.
  explicit ProgressBar(Host& host, const gfx::SystemColors& colors = gfx::PlatformSystemColors());

  // --- Properties. Setters of looks and values ask the host to repaint; Min,
  // Max and BrushStyle only store (they show at the next repaint). ---
  int Min() const { return min_; }
  void SetMin(int min) { min_ = min; }
  int Max() const { return max_; }
  void SetMax(int max) { max_ = max; }

  /// The value in host units: round(P / 100 × Max / d), d = Min when Min > 0, else 1.
  int Value() const;
  /// Stores P = round(v × 100 / Max + Min); P above 100 is capped to 100 at once
  /// (the repaint that follows does it). With Max 0 there is no percentage to
  /// take: the assignment is ignored.
  void SetValue(int v);
  int Value2() const;
  void SetValue2(int v);
  /// The internal whole-number percentages.
  int Percent() const { return percent_; }
  int Percent2() const { return percent2_; }

  gfx::Color Color() const { return color_; }
  /// Stored resolved: a system colour is stored as its RGB value now.
  void SetColor(gfx::Color c);
  gfx::Color Color2() const { return color2_; }
  void SetColor2(gfx::Color c);
  int Style() const { return style_; }
  void SetStyle(int style);
  int Orientation() const { return orientation_; }
  void SetOrientation(int orientation);
  bool ShowText() const { return showText_; }
  void SetShowText(bool show);
  bool MetalValue() const { return metalValue_; }
  void SetMetalValue(bool metal);
  /// Hatch pattern of style 7 (write-only for hosts; read here for storing).
  int BrushStyleForStoring() const { return brushStyle_; }
  void SetBrushStyle(int style) { brushStyle_ = style; }
  const gfx::Font& Font() const { return font_; }
  void SetFont(const gfx::Font& font);
  const std::optional<gfx::Image>& Image() const { return image_; }
  void SetImage(std::optional<gfx::Image> image);

  // --- Size and painting ---
  gfx::Size GetSize() const { return size_; }
  /// The host's control changed size; repaint follows.
  void Resize(gfx::Size size);
  /// Paints the whole control (the client rectangle 0, 0, W, H) onto `canvas`.
  void Paint(gfx::Canvas& canvas);

  // --- Window definition ---
  /// Writes every stored property that differs from its default.
  void WriteProperties(PropertyBag& bag) const;
  /// Applies the stored properties in their stored order, through the setters
  /// except BrushStyle, MetalValue and Image; a missing key is its default.
  void ReadProperties(const PropertyBag& bag);

  // --- Drawing routines (shared with tests) ---
  /// One-pixel line from (x, y) to (x2, y2), the end point not painted.
  static void DrawLine(gfx::Canvas& canvas, int x, int y, int x2, int y2, gfx::Color c);
  /// n + 1 one-pixel lines, n = x2 when `vertical`, else y2: colour i has channels
  /// round(end + i × (start − end) / n), halves to even, the step in single
  /// precision. Vertical lines run from (x + i, y) to (x + i, y2); horizontal
  /// ones from (x, y + i) to (x2, y + i). n = 0 draws one line in `endColor`;
  /// a negative n draws nothing.
  static void DrawGradient(gfx::Canvas& canvas, gfx::Color endColor, gfx::Color startColor, int x, int y, int x2,
                           int y2, bool vertical);

 private:
  void Repaint();
  void PaintSegmented(gfx::Canvas& canvas, int w, int h);
  void PaintSegmentedVertical(gfx::Canvas& canvas, int w, int h, int pitch);
  void PaintFrame(gfx::Canvas& canvas, int w, int h);
  void PaintOtherStyle(gfx::Canvas& canvas, int w, int h);
  void PaintText(gfx::Canvas& canvas, int w, int h);
  int Filled(int w, int divisor) const;
  static int PercentOf(int v, int max, int min);

  Host* host_;
  const gfx::SystemColors* colors_;
  gfx::Size size_;
  int min_ = 0;
  int max_ = 100;
  int percent_ = 0;
  int percent2_ = 0;
  gfx::Color color_;
  gfx::Color color2_;
  int style_ = 0;
  int orientation_ = 0;
  bool showText_ = false;
  bool metalValue_ = false;
  int brushStyle_ = 4;
  gfx::Font font_;
  std::optional<gfx::Image> image_;
};

}  // namespace controls
