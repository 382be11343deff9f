// Software drawing that follows the GDI pixel rules the canvas contract fixes.
#include "gfx/RasterCanvas.h"

#include <cstdlib>
#include <utility>

#include "gfx/Png.h"

namespace gfx {
namespace {

// The 8 × 8 hatch patterns, one byte per row, 0x80 the leftmost pixel.
constexpr std::uint8_t kHatches[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int PositiveMod(int a, int m) {
  const int r = a % m;
  return r < 0 ? r + m : r;
}

}  // namespace

RasterCanvas::RasterCanvas(Size size, const SystemColors& colors, std::shared_ptr<const TextRenderer> text)
    : Canvas(colors), image_(size.width, size.height), text_(std::move(text)) {
  if (!text_) text_ = DefaultTextRenderer();
}

void RasterCanvas::Resize(Size size) {
  image_ = Image(size.width, size.height);
  RebuildClipMask();
}

base::Expected<void> RasterCanvas::WritePng(const std::string& path) const { return WritePngFile(path, image_); }

void RasterCanvas::SetClip(std::optional<Region> clip) {
  clip_ = std::move(clip);
  RebuildClipMask();
}

void RasterCanvas::RebuildClipMask() {
  clipMask_.clear();
  if (!clip_) return;
  clipMask_.assign(image_.Pixels().size(), false);
  for (const Span& s : clip_->Spans()) {
    if (s.y < 0 || s.y >= image_.Height()) continue;
    for (int x = std::max(s.left, 0); x < std::min(s.right, image_.Width()); ++x) {
      clipMask_[static_cast<std::size_t>(s.y) * static_cast<std::size_t>(image_.Width()) +
                static_cast<std::size_t>(x)] = true;
    }
  }
}

bool RasterCanvas::Visible(int x, int y) const {
  if (!image_.Contains(Point{x, y})) return false;
  if (!clip_) return true;
  return clipMask_[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.Width()) +
                   static_cast<std::size_t>(x)];
}

void RasterCanvas::Plot(int x, int y, Color rgb) {
  if (Visible(x, y)) image_.Set(x, y, rgb);
}

void RasterCanvas::FillRect(const Rect& r, Color c) {
  const Color rgb = Resolve(c);
  const Rect area = r.Intersect(Rect::FromSize(GetSize()));
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) Plot(x, y, rgb);
  }
}

void RasterCanvas::DrawLine(Point from, Point to, Color c) {
  const Color rgb = Resolve(c);
  const int dx = to.x - from.x;
  const int dy = to.y - from.y;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int steps = xMajor ? std::abs(dx) : std::abs(dy);
  const int dMinor = xMajor ? dy : dx;
  // One pixel per step along the major axis, the end point left out as LineTo
  // leaves it out; on the minor axis the exact position rounded, a tie going to
  // the smaller coordinate as GDI's line drawing does.
  for (int k = 0; k < steps; ++k) {
    const long long num = 2LL * k * dMinor - steps;
    const long long den = 2LL * steps;
    const int offset = static_cast<int>(-FloorDiv(-num, den));
    const int major = k * (((xMajor ? dx : dy) > 0) ? 1 : -1);
    if (xMajor) {
      Plot(from.x + major, from.y + offset, rgb);
    } else {
      Plot(from.x + offset, from.y + major, rgb);
    }
  }
}

void RasterCanvas::FrameRect(const Rect& r, Color c) {
  if (r.IsEmpty()) return;
  FillRect(Rect{r.left, r.top, r.right, r.top + 1}, c);
  FillRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, c);
  FillRect(Rect{r.left, r.top, r.left + 1, r.bottom}, c);
  FillRect(Rect{r.right - 1, r.top, r.right, r.bottom}, c);
}

std::optional<Color> RasterCanvas::GetPixel(Point p) const {
  if (!image_.Contains(p)) return std::nullopt;
  return image_.At(p.x, p.y);
}

void RasterCanvas::SetPixel(Point p, Color c) { Plot(p.x, p.y, Resolve(c)); }

Size RasterCanvas::MeasureText(std::string_view text, const Font& font) const { return text_->Measure(text, font); }

void RasterCanvas::DrawString(Point topLeft, std::string_view text, const Font& font, Color c) {
  const Color rgb = Resolve(c);
  text_->Render(text, font, [&](int x, int y, int coverage) {
    const int px = topLeft.x + x;
    const int py = topLeft.y + y;
    if (!Visible(px, py)) return;
    if (coverage >= 255) {
      image_.Set(px, py, rgb);
      return;
    }
    const Color old = image_.At(px, py);
    auto mix = [&](int a, int b) {
      return static_cast<std::uint8_t>((a * (255 - coverage) + b * coverage + 127) / 255);
    };
    image_.Set(px, py,
               Rgb(mix(RedOf(old), RedOf(rgb)), mix(GreenOf(old), GreenOf(rgb)), mix(BlueOf(old), BlueOf(rgb))));
  });
}

void RasterCanvas::DrawEdge(const Rect& r, EdgeStyle style) { DrawEdgeByLines(r, style); }

void RasterCanvas::FillHatch(const Rect& r, HatchStyle style, Color fore, Color back) {
  const int index = static_cast<int>(style);
  if (index < 0 || index > 5) return;
  const Color f = Resolve(fore);
  const Color b = Resolve(back);
  const Rect area = r.Intersect(Rect::FromSize(GetSize()));
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint8_t row = kHatches[index][PositiveMod(y, 8)];
    for (int x = area.left; x < area.right; ++x) {
      Plot(x, y, ((row << PositiveMod(x, 8)) & 0x80) ? f : b);
    }
  }
}

void RasterCanvas::FillPattern(const Rect& r, const Image& pattern) {
  if (pattern.IsEmpty()) return;
  const Rect area = r.Intersect(Rect::FromSize(GetSize()));
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      Plot(x, y, pattern.At(PositiveMod(x, pattern.Width()), PositiveMod(y, pattern.Height())));
    }
  }
}

void RasterCanvas::DrawImage(Point topLeft, const Image& image, std::optional<Color> transparent) {
  const bool keyed = transparent.has_value();
  const Color key = keyed ? Resolve(transparent.value_or(0)) : 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Color c = image.At(x, y);
      if (keyed && c == key) continue;
      Plot(topLeft.x + x, topLeft.y + y, c);
    }
  }
}

void RasterCanvas::FillRegion(const Region& region, Color c) {
  const Color rgb = Resolve(c);
  for (const Span& s : region.Spans()) {
    for (int x = s.left; x < s.right; ++x) Plot(x, s.y, rgb);
  }
}

}  // namespace gfx
