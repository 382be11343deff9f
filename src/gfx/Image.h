// A picture held in memory: width × height RGB pixels, row by row from the top.
#pragma once

#include <cstddef>
#include <vector>

#include "gfx/Color.h"
#include "gfx/Geometry.h"

namespace gfx {

class Image {
 public:
  Image() = default;
  /// A width × height picture filled with `fill`; when either side is 0 or
  /// negative the picture is empty (0 × 0).
  Image(int width, int height, Color fill = colors::White)
      : width_(width > 0 && height > 0 ? width : 0),
        height_(width > 0 && height > 0 ? height : 0),
        pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  Size GetSize() const { return Size{width_, height_}; }
  bool IsEmpty() const { return pixels_.empty(); }
  bool Contains(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_; }

  /// The pixel at (x, y); the caller keeps (x, y) inside the picture.
  Color At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Color c) { pixels_[Index(x, y)] = c & 0xFFFFFFu; }

  const std::vector<Color>& Pixels() const { return pixels_; }
  friend bool operator==(const Image&, const Image&) = default;

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  int width_ = 0;
  int height_ = 0;
  std::vector<Color> pixels_;
};

}  // namespace gfx
