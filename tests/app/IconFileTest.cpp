// The program's icon file: its layout, and that the file in the tree is what the
// drawing code makes today.
#include "app/IconFile.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace app {
namespace {

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(IconFile, HoldsEachImageWithColourAndMask) {
  gfx::Image image(2, 2, gfx::Rgb(10, 20, 30));
  image.Set(1, 0, gfx::Rgb(255, 0, 255));  // top right: transparent
  const std::vector<uint8_t> file = EncodeIconFile({image}, gfx::Rgb(255, 0, 255));
  ASSERT_EQ(file.size(), 6u + 16u + 40u + 16u + 8u);
  EXPECT_EQ(file[2], 1);  // icon
  EXPECT_EQ(file[4], 1);  // one image
  EXPECT_EQ(file[6], 2);  // width
  EXPECT_EQ(Read32(file, 6 + 8), 40u + 16u + 8u);
  EXPECT_EQ(Read32(file, 6 + 12), 22u);
  const size_t dib = 22;
  EXPECT_EQ(Read32(file, dib + 8), 4u);  // height doubled for the mask
  // Rows bottom-up: the top row second; its right pixel is clear.
  const size_t topRow = dib + 40 + 8;
  EXPECT_EQ(file[topRow + 0], 30);  // blue first
  EXPECT_EQ(file[topRow + 3], 0xFF);
  EXPECT_EQ(file[topRow + 7], 0x00);
  const size_t mask = dib + 40 + 16;
  EXPECT_EQ(file[mask + 0], 0x00);  // bottom row: nothing clear
  EXPECT_EQ(file[mask + 4], 0x40);  // top row: the second pixel
}

TEST(IconFile, TheTreesIconIsTheOneTheCodeDraws) {
  std::ifstream in(std::string(KESTRIX_SOURCE_DIR) + "/src/app/win32/Kestrix.ico", std::ios::binary);
  ASSERT_TRUE(in) << "src/app/win32/Kestrix.ico";
  const std::vector<uint8_t> stored{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(stored, ProgramIconFile()) << "run make-icon src/app/win32/Kestrix.ico";
}

}  // namespace
}  // namespace app
