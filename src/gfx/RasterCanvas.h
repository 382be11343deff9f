// A canvas of software RGB pixels: the reference drawing for tests and pictures.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Error.h"
#include "gfx/Canvas.h"
#include "gfx/TextRenderer.h"

namespace gfx {

class RasterCanvas final : public Canvas {
 public:
  /// A white surface of `size` (a negative side counts as 0). Text is drawn by
  /// `text` (DefaultTextRenderer() when null).
  explicit RasterCanvas(Size size, const SystemColors& colors = ClassicSystemColors(),
                        std::shared_ptr<const TextRenderer> text = nullptr);

  /// A new white surface of `size`; the clip is kept.
  void Resize(Size size);
  /// The pixels drawn so far.
  const Image& Pixels() const { return image_; }
  /// Writes the pixels as a PNG file; failures as for WritePngFile.
  base::Expected<void> WritePng(const std::string& path) const;

  Size GetSize() const override { return image_.GetSize(); }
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
  bool Visible(int x, int y) const;
  void Plot(int x, int y, Color rgb);
  void RebuildClipMask();

  Image image_;
  std::shared_ptr<const TextRenderer> text_;
  std::optional<Region> clip_;
  std::vector<bool> clipMask_;  // empty when there is no clip region
};

}  // namespace gfx
