// The program's icon as a Windows .ico file.
#include "app/IconFile.h"

#include "views/Artwork.h"

namespace app {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// One image in the icon form of a DIB: header (height doubled for the mask), colour
// rows bottom-up, then the 1-bit mask rows bottom-up, each padded to 4 bytes.
std::vector<uint8_t> IconImage(const gfx::Image& image, gfx::Color transparent) {
  const int w = image.Width(), h = image.Height();
  const int maskStride = ((w + 31) / 32) * 4;
  std::vector<uint8_t> out;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(h * 2));
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);  // BI_RGB
  Put32(out, static_cast<uint32_t>(w * h * 4 + maskStride * h));
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  auto clear = [&](int x, int y) { return (image.At(x, y) & 0xFFFFFFu) == (transparent & 0xFFFFFFu); };
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const gfx::Color c = image.At(x, y);
      const bool off = clear(x, y);
      out.push_back(off ? 0 : static_cast<uint8_t>(gfx::BlueOf(c)));
      out.push_back(off ? 0 : static_cast<uint8_t>(gfx::GreenOf(c)));
      out.push_back(off ? 0 : static_cast<uint8_t>(gfx::RedOf(c)));
      out.push_back(off ? 0 : 0xFF);
    }
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(maskStride), 0);
    for (int x = 0; x < w; ++x)
      if (clear(x, y)) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

std::vector<uint8_t> EncodeIconFile(const std::vector<gfx::Image>& images, gfx::Color transparent) {
  std::vector<std::vector<uint8_t>> bodies;
  for (const gfx::Image& image : images) bodies.push_back(IconImage(image, transparent));
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);  // an icon, not a cursor
  Put16(out, static_cast<uint32_t>(images.size()));
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // 256 is stored as 0.
    out.push_back(static_cast<uint8_t>(images[i].Width() & 0xFF));
    out.push_back(static_cast<uint8_t>(images[i].Height() & 0xFF));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<uint32_t>(bodies[i].size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> ProgramIconFile() {
  return EncodeIconFile({views::art::Emblem(16), views::art::Emblem(32), views::art::Emblem(48)},
                        views::art::kTransparent);
}

}  // namespace app
