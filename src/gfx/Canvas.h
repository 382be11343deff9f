// The drawing surface that the custom controls paint on; one software and one
// GDI implementation keep the same pixels.
#pragma once

#include <optional>
#include <string_view>

#include "gfx/Color.h"
#include "gfx/Font.h"
#include "gfx/Geometry.h"
#include "gfx/Image.h"
#include "gfx/Region.h"

namespace gfx {

/// Edge styles of DrawEdge, by their look.
enum class EdgeStyle {
  Raised,  ///< outer light/dark shadow, inner highlight/shadow
  Sunken,  ///< outer shadow/highlight, inner dark shadow/light
  Etched,  ///< a groove: outer shadow/highlight, inner highlight/shadow
  Bump,    ///< a ridge: outer light/dark shadow, inner dark shadow/light
};

/// Hatch patterns, numbered as the Windows hatch styles (4 is the cross hatch).
enum class HatchStyle {
  Horizontal = 0,
  Vertical = 1,
  ForwardDiagonal = 2,
  BackwardDiagonal = 3,
  Cross = 4,
  DiagonalCross = 5,
};

/// Which way a gradient's colour changes.
enum class GradientAxis {
  TopToBottom,  ///< drawn as horizontal lines, one per row
  LeftToRight,  ///< drawn as vertical lines, one per column
};

/// A drawing surface of Width() × Height() pixels.
///
/// Contract, the same for every implementation:
/// - Units are whole pixels; (0, 0) is the top-left pixel, x grows to the right
///   and y downwards. Pixel (x, y) is the square from (x, y) to (x + 1, y + 1).
/// - A Rect covers left..right − 1 and top..bottom − 1: its right and bottom edges
///   are exclusive. An empty or inverted rectangle paints nothing.
/// - DrawLine paints from its start point up to, but not including, its end point
///   (so lines chain without painting the joint twice); a line whose end equals its
///   start paints nothing. One pixel is painted per step along the longer axis, at
///   the exact position rounded; halfway between two pixels the smaller
///   coordinate wins (GDI's rule).
/// - Colours may be RGB values or system colours (top bit set); a system colour is
///   resolved through Colors() when it is drawn. GetPixel returns RGB.
/// - Everything drawn is clipped to the surface and, when one is set, to the clip
///   region. Drawing outside is silently dropped, never an error. GetPixel and
///   SetPixel outside the surface do nothing (GetPixel returns nothing).
/// - Text is drawn with a transparent background: only the glyphs' pixels change.
///   Which font draws it is the implementation's: text pixels are not part of the
///   agreement between implementations; MeasureText and DrawString agree with each
///   other within one implementation.
/// - Drawing never throws; a failing platform call leaves the pixels it would have
///   changed as they were.
class Canvas {
 public:
  explicit Canvas(const SystemColors& colors) : colors_(&colors) {}
  virtual ~Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  virtual Size GetSize() const = 0;
  int Width() const { return GetSize().width; }
  int Height() const { return GetSize().height; }

  /// The table that system colours resolve through.
  const SystemColors& Colors() const { return *colors_; }
  Color Resolve(Color c) const { return colors_->Resolve(c); }

  /// Limits later drawing to `clip` (and the surface); nothing lifts the limit
  /// but SetClip(std::nullopt).
  virtual void SetClip(std::optional<Region> clip) = 0;

  /// Fills `r` with one colour.
  virtual void FillRect(const Rect& r, Color c) = 0;
  /// One-pixel line from `from` towards `to`, `to` itself not painted.
  virtual void DrawLine(Point from, Point to, Color c) = 0;
  /// One-pixel frame on the outermost pixels of `r` (inside the rectangle).
  virtual void FrameRect(const Rect& r, Color c) = 0;
  /// The pixel's RGB value; nothing when (x, y) is outside the surface.
  virtual std::optional<Color> GetPixel(Point p) const = 0;
  virtual void SetPixel(Point p, Color c) = 0;

  /// Width and height of `text` (UTF-8, one line) in `font`; {0, 0} when it
  /// cannot be measured.
  virtual Size MeasureText(std::string_view text, const Font& font) const = 0;
  /// Draws `text` (UTF-8, one line) with its top-left at `topLeft`, transparent
  /// background. (Not named DrawText: windows.h makes that name a macro.)
  virtual void DrawString(Point topLeft, std::string_view text, const Font& font, Color c) = 0;

  /// A two-pixel edge inside `r` in the system's 3D colours (button highlight,
  /// light, shadow, dark shadow), as the Windows edge drawing lays it out.
  virtual void DrawEdge(const Rect& r, EdgeStyle style) = 0;
  /// Fills `r` with an 8 × 8 hatch pattern aligned to the surface's origin:
  /// pattern pixels in `fore`, the rest in `back`.
  virtual void FillHatch(const Rect& r, HatchStyle style, Color fore, Color back) = 0;
  /// Fills `r` with `pattern` repeated from the surface's origin; an empty
  /// pattern paints nothing.
  virtual void FillPattern(const Rect& r, const Image& pattern) = 0;
  /// Copies `image` with its top-left at `topLeft`; pixels equal to `transparent`
  /// (when given) are left out.
  virtual void DrawImage(Point topLeft, const Image& image, std::optional<Color> transparent = std::nullopt) = 0;
  /// Fills every pixel of `region`.
  virtual void FillRegion(const Region& region, Color c) = 0;

  /// A two-colour linear gradient built from one-pixel lines. `span` gives the
  /// gradient's extent: along the axis, line k (0 at span.top or span.left, n at
  /// span.bottom − 1 or span.right − 1) has each channel
  /// round(start + (end − start) × k / n) with halves to even; across it, each
  /// line covers the span's width (or height). Lines outside the surface are
  /// clipped, so a gradient may run past an edge. Same pixels on every canvas.
  void FillGradient(const Rect& span, Color start, Color end, GradientAxis axis);

  /// One-pixel outline of `region`: each covered pixel with a 4-neighbour that is
  /// not covered.
  void FrameRegion(const Region& region, Color c);

 protected:
  /// DrawEdge's layout built from DrawLine in Colors()' 3D colours: the outer
  /// ring's top and left lines, then its bottom and right lines (which own the
  /// bottom-left and top-right corners), then the inner ring likewise.
  void DrawEdgeByLines(const Rect& r, EdgeStyle style);

 private:
  const SystemColors* colors_;
};

}  // namespace gfx
