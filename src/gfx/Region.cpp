// Rasterising regions: a pixel is covered when its centre lies inside the shape.
#include "gfx/Region.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gfx {
namespace {

// Pixels whose centres x + ½ lie in [xa, xb).
void AddRun(std::vector<Span>& spans, int y, double xa, double xb) {
  const int left = static_cast<int>(std::ceil(xa - 0.5));
  const int right = static_cast<int>(std::ceil(xb - 0.5));
  if (right > left) spans.push_back(Span{y, left, right});
}

// Half the chord of an ellipse with semi-axes a, b at vertical distance dy from its centre.
double HalfChord(double a, double b, double dy) {
  if (b <= 0) return 0;
  const double t = 1.0 - (dy * dy) / (b * b);
  return t > 0 ? a * std::sqrt(t) : 0;
}

}  // namespace

Region Region::FromRect(const Rect& r) {
  Region region;
  region.shape_ = RegionShape::Rectangle;
  region.shapeRect_ = r;
  if (!r.IsEmpty()) {
    for (int y = r.top; y < r.bottom; ++y) region.spans_.push_back(Span{y, r.left, r.right});
  }
  return region;
}

Region Region::FromRoundRect(const Rect& r, int cornerWidth, int cornerHeight) {
  Region region;
  region.shape_ = RegionShape::RoundRect;
  region.shapeRect_ = r;
  region.corner_ = Size{cornerWidth, cornerHeight};
  if (r.IsEmpty()) return region;
  const double a = std::clamp(cornerWidth, 0, r.Width()) / 2.0;
  const double b = std::clamp(cornerHeight, 0, r.Height()) / 2.0;
  for (int y = r.top; y < r.bottom; ++y) {
    const double yc = y + 0.5;
    double inset = 0;
    if (yc < r.top + b) {
      inset = a - HalfChord(a, b, r.top + b - yc);
    } else if (yc > r.bottom - b) {
      inset = a - HalfChord(a, b, yc - (r.bottom - b));
    }
    AddRun(region.spans_, y, r.left + inset, r.right - inset);
  }
  return region;
}

Region Region::FromEllipse(const Rect& r) {
  Region region;
  region.shape_ = RegionShape::Ellipse;
  region.shapeRect_ = r;
  if (r.IsEmpty()) return region;
  const double cx = (r.left + r.right) / 2.0;
  const double cy = (r.top + r.bottom) / 2.0;
  const double a = r.Width() / 2.0;
  const double b = r.Height() / 2.0;
  for (int y = r.top; y < r.bottom; ++y) {
    const double half = HalfChord(a, b, y + 0.5 - cy);
    if (half > 0) AddRun(region.spans_, y, cx - half, cx + half);
  }
  return region;
}

Region Region::FromPolygon(std::vector<Point> points) {
  Region region;
  region.shape_ = RegionShape::Polygon;
  if (!points.empty()) {
    Rect box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& p : points) {
      box.left = std::min(box.left, p.x);
      box.top = std::min(box.top, p.y);
      box.right = std::max(box.right, p.x);
      box.bottom = std::max(box.bottom, p.y);
    }
    region.shapeRect_ = box;
  }
  region.points_ = std::move(points);
  const auto& pts = region.points_;
  if (pts.size() < 3) return region;

  struct Crossing {
    double x;
    int direction;
  };
  std::vector<Crossing> crossings;
  for (int y = region.shapeRect_.top; y < region.shapeRect_.bottom; ++y) {
    const double yc = y + 0.5;
    crossings.clear();
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const Point& p0 = pts[i];
      const Point& p1 = pts[(i + 1) % pts.size()];
      if (p0.y == p1.y) continue;
      const bool down = p1.y > p0.y;
      const double ya = down ? p0.y : p1.y;
      const double yb = down ? p1.y : p0.y;
      if (yc < ya || yc >= yb) continue;
      const double x = p0.x + (yc - p0.y) * (p1.x - p0.x) / static_cast<double>(p1.y - p0.y);
      crossings.push_back(Crossing{x, down ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
    int winding = 0;
    double start = 0;
    for (const Crossing& c : crossings) {
      const int before = winding;
      winding += c.direction;
      if (before == 0 && winding != 0) {
        start = c.x;
      } else if (before != 0 && winding == 0) {
        AddRun(region.spans_, y, start, c.x);
      }
    }
  }
  // Runs of one row from separate parts of a winding polygon may touch; merge them.
  std::vector<Span> merged;
  for (const Span& s : region.spans_) {
    if (!merged.empty() && merged.back().y == s.y && merged.back().right >= s.left) {
      merged.back().right = std::max(merged.back().right, s.right);
    } else {
      merged.push_back(s);
    }
  }
  region.spans_ = std::move(merged);
  return region;
}

bool Region::Contains(Point p) const {
  auto it = std::lower_bound(spans_.begin(), spans_.end(), p.y, [](const Span& s, int y) { return s.y < y; });
  for (; it != spans_.end() && it->y == p.y; ++it) {
    if (p.x >= it->left && p.x < it->right) return true;
  }
  return false;
}

Rect Region::Bounds() const {
  if (spans_.empty()) return Rect{};
  Rect box{spans_.front().left, spans_.front().y, spans_.front().right, spans_.back().y + 1};
  for (const Span& s : spans_) {
    box.left = std::min(box.left, s.left);
    box.right = std::max(box.right, s.right);
  }
  return box;
}

}  // namespace gfx
