// Digests from the system's library, checked against the published test vectors of
// MD5 (RFC 1321), SHA-1 and SHA-256 (FIPS 180), on every platform of the build.
#include "platform/Digests.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::Digest;
using platform::DigestKind;

// Feeds each input of a table to the digest functions in two ways, whole through DigestOf and in
// pieces through a digester, and expects the same hex text from both. A second test goes the other
// way, from hex text to a digest, where the number of digits decides the kind. The inputs pass
// through Bytes, which only views the string's storage, so the string must outlive the span.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The hex text must be in lower case, since it is compared as it stands with what ToHex returns.
struct Vector {
  std::string input;
  DigestKind kind;
  std::string hex;
};

// Both strings must stay above kVectors: objects in one source file are initialized in order of
// definition, and the table copies them.
const std::string kMillionA(1000000, 'a');
const std::string kFox = "The quick brown fox jumps over the lazy dog";

const Vector kVectors[] = {
    {"", DigestKind::Md5, "d41d8cd98f00b204e9800998ecf8427e"},
    {"", DigestKind::Sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"", DigestKind::Sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", DigestKind::Md5, "900150983cd24fb0d6963f7d28e17f72"},
    {"abc", DigestKind::Sha1, "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"abc", DigestKind::Sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {kFox, DigestKind::Md5, "9e107d9d372bb6826bd81d3542a419d6"},
    {kFox, DigestKind::Sha1, "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    {kFox, DigestKind::Sha256, "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
    {kMillionA, DigestKind::Md5, "7707d6ae4e027c70eea2a935c2296f21"},
    {kMillionA, DigestKind::Sha1, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {kMillionA, DigestKind::Sha256, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(DigestsTest, PublishedVectorsWholeAndInPieces) {
  for (const Vector& vector : kVectors) {
    const std::string what =
        std::string(platform::DigestName(vector.kind)) + " of " + std::to_string(vector.input.size()) + " bytes";
    auto whole = platform::DigestOf(vector.kind, Bytes(vector.input));
    ASSERT_TRUE(whole.ok()) << what;
    EXPECT_EQ(platform::ToHex(*whole), vector.hex) << what;

    // Pieces that straddle the 64-byte blocks every one of these digests works in.
    auto digester = platform::CreateDigester(vector.kind);
    ASSERT_TRUE(digester.ok()) << what;
    const std::span<const uint8_t> all = Bytes(vector.input);
    size_t at = 0;
    // For the million bytes the cuts fall at 1, 64, 128, 193 and 1193, which leaves 998807 for the
    // last Update. For "abc" the pieces are 1, 2, 0, 0 and 0 bytes, so empty updates are covered
    // too.
    for (size_t piece : {1u, 63u, 64u, 65u, 1000u}) {
      // Clamped to what is left, because subspan past the end is undefined.
      const size_t taken = std::min(piece, all.size() - at);
      (*digester)->Update(all.subspan(at, taken));
      at += taken;
    }
    (*digester)->Update(all.subspan(at));
    auto pieces = (*digester)->Finish();
    ASSERT_TRUE(pieces.ok()) << what;
    EXPECT_EQ(platform::ToHex(*pieces), vector.hex) << what;

    // Finish starts the digester afresh.
    (*digester)->Update(Bytes("abc"));
    auto again = (*digester)->Finish();
    ASSERT_TRUE(again.ok()) << what;
    EXPECT_EQ(*again, *platform::DigestOf(vector.kind, Bytes("abc"))) << what;
  }
}

TEST(DigestsTest, HexFormsAndTheirKinds) {
  struct Case {
    std::string text;
    std::optional<DigestKind> kind;  // none: not a digest
  };
  const Case cases[] = {
      {"d41d8cd98f00b204e9800998ecf8427e", DigestKind::Md5},
      {"D41D8CD98F00B204E9800998ECF8427E", DigestKind::Md5},
      {"da39a3ee5e6b4b0d3255bfef95601890afd80709", DigestKind::Sha1},
      {"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", DigestKind::Sha256},
      {"", std::nullopt},
      {"d41d8cd98f00b204e9800998ecf8427", std::nullopt},    // 31 digits
      {"d41d8cd98f00b204e9800998ecf8427ee", std::nullopt},  // 33 digits
      {"g41d8cd98f00b204e9800998ecf8427e", std::nullopt},
      {"d41d8cd98f00b204e9800998ecf8427 ", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto digest = platform::DigestFromHex(c.text);
    ASSERT_EQ(digest.has_value(), c.kind.has_value()) << c.text;
    // The assertion above made both sides agree, so past this line c.kind holds a value.
    if (!digest) continue;
    EXPECT_EQ(digest->kind, *c.kind) << c.text;
    // ToHex gives lower case whatever the case of the parsed text, so the expected text is lowered
    // first.
    std::string lower = c.text;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(platform::ToHex(*digest), lower);
  }
  // Two digests of different kinds never compare equal, even where the bytes agree.
  Digest md5 = *platform::DigestFromHex(std::string(32, '0'));
  // 40 digits make 20 zero bytes against the 16 of the MD5 value, so the first 16 agree.
  Digest sha1 = *platform::DigestFromHex(std::string(40, '0'));
  EXPECT_FALSE(md5 == sha1);
}

}  // namespace
