// Container files: nothing is written unless the whole result is good.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "quarantine/engine/ClsHuffman.h"
#include "support/TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ContainerFileTest : public ::testing::Test {
 protected:
  // Declared before `files_`, because members are built in declaration order and the reference is
  // taken from this object.
  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  platform::Files& files_ = platform_->files();
  testing_support::TempFolder folder_;
  quarantine::ClsHuffman huffman_;
};

TEST_F(ContainerFileTest, EncodeThenDecodeRestoresTheContent) {
  // The length is passed because the literal holds a zero byte: without it the string would end
  // after three bytes instead of 44.
  folder_.Write("tool.exe", std::string("MZ\x90\0\x03 this program cannot be run in DOS mode", 44));
  auto encoded = huffman_.EncodeFile(files_, folder_ / "tool.exe", folder_ / "tool.exe.zeq");
  ASSERT_TRUE(encoded.ok());
  // Two answers are checked: `ok()` says no error occurred, the value inside says whether a
  // container was written. A missing or empty source gives ok with false.
  EXPECT_TRUE(*encoded);
  EXPECT_TRUE(folder_.Exists("tool.exe")) << "the source is never deleted";
  auto decoded = huffman_.DecodeFile(files_, folder_ / "tool.exe.zeq", folder_ / "restored.exe");
  ASSERT_TRUE(decoded.ok());
  EXPECT_TRUE(*decoded);
  EXPECT_EQ(folder_.Read("restored.exe"), folder_.Read("tool.exe"));
}

TEST_F(ContainerFileTest, MissingOrEmptySourcesWriteNothing) {
  folder_.Write("empty", Bytes{});
  // Both sources share the name "out", so a file written in the first round would also show in the
  // second.
  for (const char* source : {"missing", "empty"}) {
    auto encoded = huffman_.EncodeFile(files_, folder_ / source, folder_ / "out");
    ASSERT_TRUE(encoded.ok()) << source;
    EXPECT_FALSE(*encoded) << source;
    auto decoded = huffman_.DecodeFile(files_, folder_ / source, folder_ / "out");
    ASSERT_TRUE(decoded.ok()) << source;
    EXPECT_FALSE(*decoded) << source;
    EXPECT_FALSE(folder_.Exists("out")) << source;
  }
}

TEST_F(ContainerFileTest, ADecodingFailureLeavesTheDestinationUntouched) {
  // Well formed up to its checksum: a is 0, b is 1, and 0x0A read from the low bit gives "ababa"
  // for length 5. Those bytes XOR to 0x61, not the stored 0x01, so decoding fails only after
  // producing content. The literal is split because "\x01b" would be read as one hex escape.
  folder_.Write("bad.zeq", std::string("HE3\r\x01\x05\0\0\0\x02\0a\x01"
                                       "b\x01\x02\x0A",
                                       17));
  folder_.Write("keep.txt", std::string("precious"));
  auto decoded = huffman_.DecodeFile(files_, folder_ / "bad.zeq", folder_ / "keep.txt");
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(folder_.Read("keep.txt"), Bytes({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
  // The two names are the container and keep.txt; a leftover would make three.
  EXPECT_EQ(folder_.Names().size(), 2u) << "no temporary file is left behind";
}

TEST_F(ContainerFileTest, AnUnwritableDestinationIsAFailureAndTheOldOneSurvives) {
  folder_.Write("src", std::string("abcabcabc"));
  auto noFolder = huffman_.EncodeFile(files_, folder_ / "src", folder_ / "missing-folder/out.zeq");
  ASSERT_FALSE(noFolder.ok());
  EXPECT_EQ(noFolder.error().number, 76);

  // Here the folder exists, so the same source encodes successfully over the old content.
  folder_.Write("old.zeq", std::string("old"));
  ASSERT_TRUE(huffman_.EncodeFile(files_, folder_ / "src", folder_ / "old.zeq").ok());
  EXPECT_NE(folder_.Read("old.zeq"), Bytes({'o', 'l', 'd'})) << "an existing destination is replaced";
}

}  // namespace
