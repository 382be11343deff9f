// The canvas over GDI: an off-screen bitmap drawn with GDI, copied to a window
// in one step so that a repaint never flickers.
#pragma once

#include <optional>

#include "base/win32/OwnedHandle.h"
#include "gfx/Canvas.h"

#include <windows.h>

namespace gfx::win32 {

/// A GDI region covering the same pixels as `region` (built from its spans, so
/// hit tests and clipping agree with the portable rasterisation); empty when GDI
/// cannot make it.
base::win32::OwnedRegion CreateNativeRegion(const Region& region);

class GdiCanvas final : public Canvas {
 public:
  /// An off-screen surface of `size`, white. If GDI cannot make the bitmap,
  /// IsValid() is false and drawing does nothing.
  explicit GdiCanvas(Size size, const SystemColors& colors = PlatformSystemColors());
  /// Draws straight onto `dc` (not owned) as a surface of `size`: what a control
  /// does when no off-screen bitmap can be made.
  GdiCanvas(HDC dc, Size size, const SystemColors& colors = PlatformSystemColors());
  ~GdiCanvas() override;

  bool IsValid() const { return dc_ != nullptr; }
  /// Makes the surface `size`. The bitmap only grows: it is made anew (white)
  /// when `size` is wider or taller than it, and kept otherwise. On failure the
  /// canvas becomes invalid.
  void Resize(Size size);
  /// The memory device context (or the one given).
  HDC Dc() const { return dc_; }
  /// Copies `source` of the surface to `target` at `dest` with one plain copy;
  /// a source width or height ≤ 0 means the surface's own. False when GDI fails
  /// or the canvas draws straight onto its device context (nothing to copy).
  bool CopyTo(HDC target, Point dest = {}, Rect source = {}) const;

  Size GetSize() const override { return size_; }
  void SetClip(std::optional<Region> clip) override;
  void FillRect(const Rect& r, Color c) override;
  void DrawLine(Point from, Point to, Color c) override;
  void FrameRect(const Rect& r, Color c) override;
  std::optional<Color> GetPixel(Point p) const override;
  void SetPixel(Point p, Color c) override;
  Size MeasureText(std::string_view text, const Font& font) const override;
  void DrawString(Point topLeft, std::string_view text, const Font& font, Color c) override;
  void DrawEdge(const Rect& r, EdgeStyle style) override;
  void FillHatch(const Rect& r, HatchStyle style, Color fore, Color back) override;
  void FillPattern(const Rect& r, const Image& pattern) override;
  void DrawImage(Point topLeft, const Image& image, std::optional<Color> transparent = std::nullopt) override;
  void FillRegion(const Region& region, Color c) override;

 private:
  bool MakeBuffer(Size size);
  void ReleaseBuffer();
  void ApplyClip();

  HDC dc_ = nullptr;  // memoryDc_ or the one given
  bool ownsDc_ = false;
  // Declared so that the bitmap is deselected, then deleted, then its DC.
  base::win32::OwnedMemoryDc memoryDc_;
  base::win32::OwnedBitmap bitmap_;
  std::optional<base::win32::Selection> bitmapSelected_;
  std::uint32_t* bits_ = nullptr;  // the bitmap's 32-bit pixels, top row first
  Size bufferSize_;
  Size size_;
  std::optional<Region> clip_;
};

}  // namespace gfx::win32
