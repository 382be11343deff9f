// Pictures of the screen and of single windows, kept beside the test run for people to look at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Window.h"

namespace e2e {

/// Pixels read from the screen: rows top to bottom, each pixel 0x00RRGGBB.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

/// Width and height found in an image file's header.
struct ImageSize {
  int width = 0;
  int height = 0;
};

/// Saves the whole X screen as a PNG by starting ImageMagick's `import -window root`
/// (a Linux program, started through Wine) and waiting until the file is complete.
/// Throws DriverError when the program cannot start or no complete file appears within
/// `timeout`.
void SaveScreenshot(const std::wstring& pngPath, Millis timeout = Millis{20000});

/// Copies what the screen shows inside `window` (frame included for a top-level
/// window), so the window must be in view and not covered. Throws DriverError when it
/// is gone or hidden, or the copy fails.
Image CaptureWindow(const Window& window);
/// Writes `image` as a 24-bit BMP. Throws DriverError when the file cannot be written.
void SaveBmp(const Image& image, const std::wstring& bmpPath);
/// CaptureWindow, then SaveBmp.
void SaveWindowImage(const Window& window, const std::wstring& bmpPath);

/// Reads the size from a PNG or BMP file's header. Throws DriverError when the file is
/// missing, short, or neither PNG nor BMP.
ImageSize ReadImageSize(const std::wstring& path);

/// `name` inside the run's screenshot folder, <build>/e2e-screenshots (created when
/// missing; the build folder comes from KESTRIX_E2E_BUILD). Throws DriverError when the
/// variable is unset or the folder cannot be made.
std::wstring ScreenshotFile(const std::wstring& name);

}  // namespace e2e
