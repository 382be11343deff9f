// The shell's small icon of a file, as pixels.
#include "platform/win32/Shell.h"
#include "platform/win32/WidePath.h"

#include <windows.h>
#include <shellapi.h>

namespace platform::win32 {
namespace {

// A bitmap's pixels as 32-bit top-down rows; empty when they cannot be read.
std::vector<uint32_t> Pixels(HDC dc, HBITMAP bitmap, int width, int height) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS) != height) return {};
  return pixels;
}

}  // namespace

std::optional<IconPixels> Shell::SmallFileIcon(std::string_view path) {
  auto wide = ToWidePath(path);
  if (!wide) return std::nullopt;
  SHFILEINFOW info{};
  if (SHGetFileInfoW(wide->c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON) == 0 || info.hIcon == nullptr)
    return std::nullopt;
  ICONINFO parts{};
  const BOOL split = GetIconInfo(info.hIcon, &parts);
  DestroyIcon(info.hIcon);
  if (!split) return std::nullopt;
  std::optional<IconPixels> icon;
  BITMAP size{};
  if (parts.hbmColor != nullptr && GetObjectW(parts.hbmColor, sizeof size, &size) == sizeof size && size.bmWidth > 0 &&
      size.bmHeight > 0 && size.bmWidth <= 256 && size.bmHeight <= 256) {
    HDC screen = GetDC(nullptr);
    std::vector<uint32_t> colour = Pixels(screen, parts.hbmColor, size.bmWidth, size.bmHeight);
    std::vector<uint32_t> mask = Pixels(screen, parts.hbmMask, size.bmWidth, size.bmHeight);
    ReleaseDC(nullptr, screen);
    if (!colour.empty()) {
      bool hasAlpha = false;
      for (uint32_t p : colour) hasAlpha = hasAlpha || (p >> 24) != 0;
      // Icons without an alpha channel say what is transparent in their mask.
      if (!hasAlpha) {
        for (size_t i = 0; i < colour.size(); ++i)
          colour[i] = (mask.empty() || (mask[i] & 0xFFFFFF) == 0) ? colour[i] | 0xFF000000u : 0;
      }
      icon = IconPixels{size.bmWidth, size.bmHeight, std::move(colour)};
    }
  }
  if (parts.hbmColor != nullptr) DeleteObject(parts.hbmColor);
  if (parts.hbmMask != nullptr) DeleteObject(parts.hbmMask);
  return icon;
}

}  // namespace platform::win32
