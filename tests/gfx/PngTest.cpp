// The PNG encoder: valid files that a real decoder reads back pixel for pixel.
#include "gfx/Png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifdef KESTRIX_HAVE_LIBPNG
#include <png.h>
#endif

namespace gfx {
namespace {

Image Sample(int w, int h) {
  Image image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      image.Set(x, y,
                Rgb(static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 13),
                    static_cast<std::uint8_t>((x ^ y) & 0xFF)));
    }
  }
  return image;
}

std::uint32_t Big32(const std::string& s, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3]));
}

TEST(PngTest, HeaderDescribesAn8BitRgbPicture) {
  const std::string png = EncodePng(Sample(281, 17));
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(Big32(png, 16), 281u);
  EXPECT_EQ(Big32(png, 20), 17u);
  EXPECT_EQ(png[24], 8);  // bit depth
  EXPECT_EQ(png[25], 2);  // RGB
  EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

TEST(PngTest, EmptyImageHasNoPng) {
  EXPECT_TRUE(EncodePng(Image{}).empty());
  const auto written = WritePngFile((std::filesystem::temp_directory_path() / "kestrix-empty.png").string(), Image{});
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().number, base::errc::BadFileNameOrNumber);
}

TEST(PngTest, UnwritablePathFails) {
  const auto written = WritePngFile("/nonexistent-kestrix-dir/x/y.png", Sample(2, 2));
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().number, base::errc::PathFileAccessError);
}

#ifdef KESTRIX_HAVE_LIBPNG
// Large enough that the data needs several stored deflate blocks.
TEST(PngTest, LibpngDecodesTheSamePixels) {
  const Image image = Sample(300, 120);
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "kestrix-png-test.png";
  ASSERT_TRUE(WritePngFile(path.string(), image).ok());

  png_image decoded{};
  decoded.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&decoded, path.string().c_str()), 0) << decoded.message;
  decoded.format = PNG_FORMAT_RGB;
  std::string buffer(PNG_IMAGE_SIZE(decoded), '\0');
  ASSERT_NE(png_image_finish_read(&decoded, nullptr, buffer.data(), 0, nullptr), 0) << decoded.message;
  ASSERT_EQ(decoded.width, 300u);
  ASSERT_EQ(decoded.height, 120u);
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 300; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 300 + static_cast<std::size_t>(x)) * 3;
      const Color got = Rgb(static_cast<std::uint8_t>(buffer[at]), static_cast<std::uint8_t>(buffer[at + 1]),
                            static_cast<std::uint8_t>(buffer[at + 2]));
      ASSERT_EQ(got, image.At(x, y)) << x << "," << y;
    }
  }
  std::filesystem::remove(path);
}
#endif

}  // namespace
}  // namespace gfx
