// Full paths of command-line names: relative ones are completed from the current
// folder and tidied, full ones come back as they were given.
#include "platform/FullPath.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TEST(FullPathTest, RelativeNamesAreCompletedFromTheCurrentFolder) {
  const std::filesystem::path here = std::filesystem::current_path();
  EXPECT_EQ(platform::FullPath("sub/../名字.txt"), Utf8((here / u8"名字.txt").lexically_normal()));
  EXPECT_EQ(platform::FullPath("./a"), Utf8((here / "a").lexically_normal()));
#ifdef _WIN32
  const std::string full = "C:\\x\\..\\kept as given.txt";
#else
  const std::string full = "/x/../kept as given.txt";
#endif
  EXPECT_EQ(platform::FullPath(full), full);
  EXPECT_EQ(platform::FullPath(""), "");
}

}  // namespace
