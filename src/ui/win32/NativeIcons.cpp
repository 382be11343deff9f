// Building HICONs from model icons.
#include "ui/win32/NativeIcons.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ui::win32 {

using base::win32::OwnedBitmap;
using base::win32::OwnedIcon;

Icon WrapIcon(HICON icon) { return Icon::FromNative(std::make_shared<NativeIconHandle>(icon)); }

namespace {
OwnedIcon FromPixels(const gfx::Image& image, std::optional<gfx::Color> transparent) {
  const int w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0) return {};
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const OwnedBitmap color(
      CreateDIBSection(base::win32::ScreenDc(GetDC(nullptr)).Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!color) return {};
  // Mask rows are word-aligned, one bit per pixel, 1 = transparent.
  const int stride = ((w + 15) / 16) * 2;
  std::vector<std::uint8_t> maskBits(static_cast<std::size_t>(stride * h), 0);
  auto* px = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      gfx::Color c = image.At(x, y);
      bool clear = transparent && (c & 0xFFFFFFu) == (*transparent & 0xFFFFFFu);
      // DIB pixels are 0xAARRGGBB; model colours 0x00BBGGRR.
      std::uint32_t bgra = (static_cast<std::uint32_t>(gfx::RedOf(c)) << 16) |
                           (static_cast<std::uint32_t>(gfx::GreenOf(c)) << 8) |
                           static_cast<std::uint32_t>(gfx::BlueOf(c));
      px[y * w + x] = clear ? 0 : (bgra | 0xFF000000u);
      if (clear) maskBits[static_cast<std::size_t>(y * stride + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  const OwnedBitmap mask(CreateBitmap(w, h, 1, 1, maskBits.data()));
  if (!mask) return {};
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.Get();
  info.hbmColor = color.Get();
  // The icon gets copies of both bitmaps.
  return OwnedIcon(CreateIconIndirect(&info));
}
}  // namespace

OwnedIcon MakeIcon(const Icon& icon, int width, int height) {
  if (icon.native) {
    if (auto* handle = dynamic_cast<const NativeIconHandle*>(icon.native.get()))
      return OwnedIcon(CopyIcon(handle->Get()));
    return {};
  }
  if (icon.resourceId != 0) {
    HANDLE h = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon.resourceId), IMAGE_ICON, width, height,
                          width == 0 && height == 0 ? LR_DEFAULTSIZE : 0);
    return OwnedIcon(static_cast<HICON>(h));
  }
  return FromPixels(icon.pixels, icon.transparent);
}

}  // namespace ui::win32
