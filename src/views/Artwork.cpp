// The program's pictures, drawn in code on the software canvas.
#include "views/Artwork.h"

#include <algorithm>
#include <vector>

#include "gfx/RasterCanvas.h"
#include "gfx/Region.h"

namespace views::art {
namespace {

gfx::Point At(double x, double y, int size) {
  return gfx::Point{static_cast<int>(x * size + 0.5), static_cast<int>(y * size + 0.5)};
}

std::vector<gfx::Point> Shield(int size, double inset) {
  const double i = inset;
  return {At(0.50, 0.04 + i, size),       At(0.90 - i, 0.18 + i * 0.6, size), At(0.86 - i, 0.58, size),
          At(0.50, 0.96 - i * 1.2, size), At(0.14 + i, 0.58, size),           At(0.10 + i, 0.18 + i * 0.6, size)};
}

// A stroke `width` pixels thick, as parallel one-pixel lines.
void Stroke(gfx::Canvas& canvas, gfx::Point from, gfx::Point to, int width, gfx::Color c) {
  for (int d = 0; d < width; ++d) {
    canvas.DrawLine({from.x, from.y + d}, {to.x, to.y + d}, c);
    canvas.DrawLine({from.x + d, from.y}, {to.x + d, to.y}, c);
  }
}

struct ShieldColours {
  gfx::Color edge, top, bottom;
};

void PaintShield(gfx::Canvas& canvas, gfx::Point origin, int size, const ShieldColours& colours) {
  auto offset = [&](std::vector<gfx::Point> points) {
    for (gfx::Point& p : points) p = {p.x + origin.x, p.y + origin.y};
    return points;
  };
  const gfx::Region outer = gfx::Region::FromPolygon(offset(Shield(size, 0)));
  const gfx::Region inner = gfx::Region::FromPolygon(offset(Shield(size, 0.07)));
  canvas.FillRegion(outer, colours.edge);
  canvas.SetClip(inner);
  canvas.FillGradient(gfx::Rect{origin.x, origin.y, origin.x + size, origin.y + size}, colours.top, colours.bottom,
                      gfx::GradientAxis::TopToBottom);
  canvas.SetClip(std::nullopt);
}

void PaintEmblem(gfx::Canvas& canvas, gfx::Point origin, int size) {
  PaintShield(canvas, origin, size, {gfx::Rgb(18, 46, 110), gfx::Rgb(92, 156, 236), gfx::Rgb(30, 84, 176)});
  // A check mark: what the shield keeps is clean.
  const int w = size >= 32 ? size / 10 : 2;
  auto p = [&](double x, double y) {
    gfx::Point q = At(x, y, size);
    return gfx::Point{q.x + origin.x - w / 2, q.y + origin.y - w / 2};
  };
  Stroke(canvas, p(0.31, 0.50), p(0.45, 0.66), w, gfx::colors::White);
  Stroke(canvas, p(0.45, 0.66), p(0.71, 0.34), w, gfx::colors::White);
}

}  // namespace

// The shield in red with an exclamation mark: what the shield keeps is not kept now.
void PaintWarningEmblem(gfx::Canvas& canvas, int size) {
  PaintShield(canvas, {0, 0}, size, {gfx::Rgb(110, 18, 18), gfx::Rgb(236, 96, 72), gfx::Rgb(176, 30, 30)});
  const int w = std::max(2, size / 8);
  const int left = size / 2 - w / 2;
  const gfx::Point barTop = At(0.5, 0.24, size);
  const gfx::Point barBottom = At(0.5, 0.58, size);
  const gfx::Point dotTop = At(0.5, 0.66, size);
  canvas.FillRect(gfx::Rect{left, barTop.y, left + w, barBottom.y}, gfx::colors::White);
  canvas.FillRect(gfx::Rect{left, dotTop.y, left + w, dotTop.y + w}, gfx::colors::White);
}

gfx::Image Emblem(int size) {
  gfx::RasterCanvas canvas(gfx::Size{size, size});
  canvas.FillRect(gfx::Rect{0, 0, size, size}, kTransparent);
  PaintEmblem(canvas, {0, 0}, size);
  return canvas.Pixels();
}

ui::Icon EmblemIcon(int size) { return ui::Icon::FromPixels(Emblem(size), kTransparent); }

gfx::Image WarningEmblem(int size) {
  gfx::RasterCanvas canvas(gfx::Size{size, size});
  canvas.FillRect(gfx::Rect{0, 0, size, size}, kTransparent);
  PaintWarningEmblem(canvas, size);
  return canvas.Pixels();
}

ui::Icon WarningEmblemIcon(int size) { return ui::Icon::FromPixels(WarningEmblem(size), kTransparent); }

gfx::Image SplashBackground(int width, int height, int bandHeight) {
  gfx::RasterCanvas canvas(gfx::Size{width, height});
  canvas.FillRect(gfx::Rect{0, 0, width, height}, gfx::colors::White);
  canvas.FillRect(gfx::Rect{0, 0, width, bandHeight}, kBandBlue);
  canvas.FillRect(gfx::Rect{0, bandHeight, width, bandHeight + 3}, gfx::Rgb(92, 156, 236));
  // Rings at the band's right, lighter towards the centre.
  const int size = bandHeight - 12;
  const gfx::Point origin{width - size - 8, 6};
  for (int r = 3; r >= 1; --r) {
    const int grow = r * 10;
    const gfx::Color ring = gfx::Rgb(static_cast<uint8_t>(24 + 12 * (4 - r)), static_cast<uint8_t>(62 + 14 * (4 - r)),
                                     static_cast<uint8_t>(138 + 18 * (4 - r)));
    canvas.SetClip(gfx::Region::FromRect(gfx::Rect{0, 0, width, bandHeight}));
    canvas.FillRegion(gfx::Region::FromEllipse(
                          gfx::Rect{origin.x - grow, origin.y - grow, origin.x + size + grow, origin.y + size + grow}),
                      ring);
    canvas.SetClip(std::nullopt);
  }
  // A frame around the whole window, which has no border of its own.
  canvas.FrameRect(gfx::Rect{0, 0, width, height}, gfx::Rgb(18, 46, 110));
  return canvas.Pixels();
}

gfx::Image ThreatGlyph() {
  gfx::RasterCanvas canvas(gfx::Size{16, 16});
  canvas.FillRect(gfx::Rect{0, 0, 16, 16}, kTransparent);
  canvas.FillRegion(gfx::Region::FromPolygon({{8, 0}, {16, 8}, {8, 16}, {0, 8}}), gfx::Rgb(200, 30, 30));
  canvas.FillRect(gfx::Rect{7, 4, 9, 10}, gfx::colors::White);
  canvas.FillRect(gfx::Rect{7, 11, 9, 13}, gfx::colors::White);
  return canvas.Pixels();
}

}  // namespace views::art
