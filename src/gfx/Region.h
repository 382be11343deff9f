// An area of pixels made from a rectangle, a rounded rectangle, an ellipse or a
// polygon: what a shaped control's window keeps, and what a canvas can clip to.
#pragma once

#include <vector>

#include "gfx/Geometry.h"

namespace gfx {

enum class RegionShape { Rectangle, RoundRect, Ellipse, Polygon };

/// One row's run of covered pixels: x from `left` to `right` (exclusive) on row `y`.
struct Span {
  int y = 0;
  int left = 0;
  int right = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

/// A region keeps the shape it was made from (so a platform can build its own
/// native region from it) and the pixels it covers, computed here the same way on
/// every platform: a pixel belongs to the region when its centre (x + ½, y + ½)
/// lies inside the shape.
class Region {
 public:
  /// The pixels of `r` (right and bottom exclusive).
  static Region FromRect(const Rect& r);
  /// `r` with its corners rounded by quarter ellipses of cornerWidth × cornerHeight.
  static Region FromRoundRect(const Rect& r, int cornerWidth, int cornerHeight);
  /// The ellipse inscribed in `r`.
  static Region FromEllipse(const Rect& r);
  /// A closed polygon filled with the winding (non-zero) rule; fewer than three
  /// points make an empty region.
  static Region FromPolygon(std::vector<Point> points);

  RegionShape Shape() const { return shape_; }
  /// The rectangle given for rectangles, rounded rectangles and ellipses; the
  /// bounding box of the points for polygons.
  const Rect& ShapeRect() const { return shapeRect_; }
  Size CornerSize() const { return corner_; }
  const std::vector<Point>& Points() const { return points_; }

  bool Contains(Point p) const;
  bool IsEmpty() const { return spans_.empty(); }
  /// Covered pixels, by row from the top, runs from the left, none empty.
  const std::vector<Span>& Spans() const { return spans_; }
  /// The smallest rectangle holding every covered pixel (empty when none).
  Rect Bounds() const;

  friend bool operator==(const Region& a, const Region& b) { return a.spans_ == b.spans_; }

 private:
  Region() = default;
  RegionShape shape_ = RegionShape::Rectangle;
  Rect shapeRect_;
  Size corner_;
  std::vector<Point> points_;
  std::vector<Span> spans_;
};

}  // namespace gfx
