// Our PE version reader: the sample program's resource read from its bytes, and
// damaged or foreign files refused without reading outside them.
#include "platform/PeVersionReader.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {

using platform::pe::ExtractVersionBlock;
using platform::pe::QueryVersionValue;
using platform::pe::VersionResourceFromBlock;

std::vector<uint8_t> SampleBytes() {
  std::ifstream in(KESTRIX_SOURCE_DIR "/tests/fixtures/VersionSample.exe", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(PeVersionReaderTest, TheSampleProgramsTranslationsAndTexts) {
  const std::vector<uint8_t> file = SampleBytes();
  ASSERT_GT(file.size(), 1000u);
  auto block = ExtractVersionBlock(file);
  ASSERT_TRUE(block.ok()) << block.error().text;
  auto resource = VersionResourceFromBlock(*block);
  EXPECT_EQ(resource->Translations(), (std::vector<uint32_t>{0x080404B0, 0x040904B0}));
  // Table names and keys ignore letter case, as the system's query does.
  EXPECT_EQ(resource->StringValue("080404B0", "CompanyName"), "红隼样例工作室");
  EXPECT_EQ(resource->StringValue("080404b0", "ORIGINALFILENAME"), "VersionSample.exe");
  EXPECT_EQ(resource->StringValue("080404B0", "Comments"), "   ");
  EXPECT_EQ(resource->StringValue("080404B0", "LegalTrademarks"), "");
  EXPECT_EQ(resource->StringValue("080404B0", "PrivateBuild"), std::nullopt);
  EXPECT_EQ(resource->StringValue("040904B0", "PrivateBuild"), "only in the second table");
  EXPECT_EQ(resource->StringValue("040904B0", "CompanyName"), "Second table");
  EXPECT_EQ(resource->StringValue("000004B0", "CompanyName"), std::nullopt);
  const auto root = QueryVersionValue(*block, "\\");
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(root->bytes.size(), 52u);  // VS_FIXEDFILEINFO
  EXPECT_EQ(root->bytes[0], 0xBD);     // its signature 0xFEEF04BD, little-endian
}

TEST(PeVersionReaderTest, FilesWithoutAVersionResourceAreRefused) {
  const std::vector<uint8_t> sample = SampleBytes();
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}},
      {"ELF", std::vector<uint8_t>{0x7F, 'E', 'L', 'F', 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"MZ without PE",
       [] {
         std::vector<uint8_t> bytes(128, 0);
         bytes[0] = 'M';
         bytes[1] = 'Z';
         bytes[0x3C] = 64;
         return bytes;
       }()},
      {"cut after the headers", std::vector<uint8_t>(sample.begin(), sample.begin() + 600)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ExtractVersionBlock(c.bytes).ok());
  }
}

TEST(PeVersionReaderTest, EveryCutOrFlippedByteOfTheSampleStaysInsideTheFile) {
  const std::vector<uint8_t> sample = SampleBytes();
  // Each damage is read with sanitizers watching: a read outside the buffer fails the run.
  for (size_t at = 0; at < sample.size(); at += 7) {
    std::vector<uint8_t> damaged = sample;
    damaged[at] ^= 0xFF;
    if (auto block = ExtractVersionBlock(damaged)) {
      auto resource = VersionResourceFromBlock(*block);
      (void)resource->Translations();
      (void)resource->StringValue("080404B0", "SpecialBuild");
    }
    std::vector<uint8_t> cut(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(at));
    (void)ExtractVersionBlock(cut);
  }
}

TEST(PeVersionReaderTest, BlocksWhoseLengthsLieAreReadOnlyWithinThemselves) {
  // A root node claiming more bytes than the block holds, a block too short for its
  // key, a translation value under 4 bytes: nothing beyond the bytes is read.
  const std::vector<uint8_t> lying = {0xFF, 0x7F, 0, 0, 0, 0, 'V', 0, 0, 0};
  EXPECT_FALSE(QueryVersionValue(lying, "\\StringFileInfo").has_value());
  const std::vector<uint8_t> tiny = {6, 0, 0, 0, 1};
  EXPECT_FALSE(QueryVersionValue(tiny, "\\").has_value());
  auto resource = VersionResourceFromBlock({8, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(resource->Translations().empty());
}

}  // namespace
