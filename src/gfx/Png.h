// Writing pictures as PNG files (8-bit RGB, no outside library).
#pragma once

#include <string>

#include "base/Error.h"
#include "gfx/Image.h"

namespace gfx {

/// The PNG file bytes of `image` (8-bit RGB, stored deflate blocks). An empty
/// image gives an empty string: PNG has no zero-sized pictures.
std::string EncodePng(const Image& image);

/// Writes EncodePng(image) to `path` (UTF-8), replacing the file. Fails with
/// "Path/File access error" when the file cannot be written, or "Bad file name or
/// number" for an empty image.
base::Expected<void> WritePngFile(const std::string& path, const Image& image);

}  // namespace gfx
