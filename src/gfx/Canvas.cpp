// The drawings every canvas builds from its primitives, so that all canvases
// produce the same pixels for them.
#include "gfx/Canvas.h"

#include <algorithm>
#include <cmath>

namespace gfx {
namespace {

int MixChannel(int from, int to, int k, int n) {
  return from + static_cast<int>(std::nearbyint(static_cast<double>(to - from) * k / n));
}

}  // namespace

void Canvas::FillGradient(const Rect& span, Color start, Color end, GradientAxis axis) {
  start = Resolve(start);
  end = Resolve(end);
  const bool byRows = axis == GradientAxis::TopToBottom;
  const int first = byRows ? span.top : span.left;
  const int last = (byRows ? span.bottom : span.right) - 1;
  if (last < first || (byRows ? span.Width() : span.Height()) <= 0) return;
  const int n = last - first;
  // Only lines on the surface are drawn; the colour of each still counts from `first`.
  const int limit = byRows ? Height() : Width();
  for (int pos = std::max(first, 0); pos <= last && pos < limit; ++pos) {
    const int k = pos - first;
    const Color c = n == 0 ? start
                           : Rgb(static_cast<std::uint8_t>(MixChannel(RedOf(start), RedOf(end), k, n)),
                                 static_cast<std::uint8_t>(MixChannel(GreenOf(start), GreenOf(end), k, n)),
                                 static_cast<std::uint8_t>(MixChannel(BlueOf(start), BlueOf(end), k, n)));
    if (byRows) {
      DrawLine(Point{span.left, pos}, Point{span.right, pos}, c);
    } else {
      DrawLine(Point{pos, span.top}, Point{pos, span.bottom}, c);
    }
  }
}

void Canvas::FrameRegion(const Region& region, Color c) {
  for (const Span& s : region.Spans()) {
    for (int x = s.left; x < s.right; ++x) {
      const bool edge =
          x == s.left || x == s.right - 1 || !region.Contains(Point{x, s.y - 1}) || !region.Contains(Point{x, s.y + 1});
      if (edge) SetPixel(Point{x, s.y}, c);
    }
  }
}

void Canvas::DrawEdgeByLines(const Rect& r, EdgeStyle style) {
  if (r.IsEmpty()) return;
  struct Colours {
    int ltOuter, ltInner, rbOuter, rbInner;
  };
  Colours k{};
  switch (style) {
    case EdgeStyle::Raised: k = {sys::Light3D, sys::ButtonHighlight, sys::DarkShadow3D, sys::ButtonShadow}; break;
    case EdgeStyle::Sunken: k = {sys::ButtonShadow, sys::DarkShadow3D, sys::ButtonHighlight, sys::Light3D}; break;
    case EdgeStyle::Etched:
      k = {sys::ButtonShadow, sys::ButtonHighlight, sys::ButtonHighlight, sys::ButtonShadow};
      break;
    case EdgeStyle::Bump: k = {sys::Light3D, sys::DarkShadow3D, sys::DarkShadow3D, sys::Light3D}; break;
  }
  const int l = r.left, t = r.top, rt = r.right, b = r.bottom;
  const Color ltOuter = SystemColor(k.ltOuter), rbOuter = SystemColor(k.rbOuter);
  const Color ltInner = SystemColor(k.ltInner), rbInner = SystemColor(k.rbInner);
  DrawLine(Point{l, t}, Point{rt, t}, ltOuter);
  DrawLine(Point{l, t}, Point{l, b}, ltOuter);
  DrawLine(Point{l, b - 1}, Point{rt, b - 1}, rbOuter);
  DrawLine(Point{rt - 1, t}, Point{rt - 1, b}, rbOuter);
  DrawLine(Point{l + 1, t + 1}, Point{rt - 1, t + 1}, ltInner);
  DrawLine(Point{l + 1, t + 1}, Point{l + 1, b - 1}, ltInner);
  DrawLine(Point{l + 1, b - 2}, Point{rt - 1, b - 2}, rbInner);
  DrawLine(Point{rt - 2, t + 1}, Point{rt - 2, b - 1}, rbInner);
}

}  // namespace gfx
