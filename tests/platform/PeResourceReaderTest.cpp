// Our PE resource reader on images made here: a resource found by type, name and
// language in 32- and 64-bit images, what is not there refused, and damaged images
// read without leaving the buffer.
#include "platform/PeResourceReader.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using platform::pe::ExtractResource;
using platform::pe::kRtManifest;
using platform::pe::kRtVersion;
using platform::pe::ResourceQuery;

struct Resource {
  uint16_t type;
  uint16_t name;
  uint16_t language;
  std::string bytes;
};

void Put16(std::vector<uint8_t>& image, size_t at, uint32_t value) {
  image[at] = static_cast<uint8_t>(value);
  image[at + 1] = static_cast<uint8_t>(value >> 8);
}
void Put32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
  Put16(image, at, value & 0xFFFF);
  Put16(image, at + 2, value >> 16);
}

// A PE image with one section, at file offset 0x200 and address 0x1000, that holds the
// resource tree of `resources` (directories, then data entries, then the data).
std::vector<uint8_t> ImageWith(const std::vector<Resource>& resources, bool pe32Plus) {
  constexpr uint32_t kRawOffset = 0x200;
  constexpr uint32_t kSectionRva = 0x1000;
  std::map<uint16_t, std::map<uint16_t, std::map<uint16_t, std::string>>> tree;
  for (const Resource& r : resources) tree[r.type][r.name][r.language] = r.bytes;

  // Offsets inside the section: the root, each type's names, each name's languages.
  const auto directorySize = [](size_t entries) { return static_cast<uint32_t>(16 + 8 * entries); };
  uint32_t at = directorySize(tree.size());
  std::map<uint16_t, uint32_t> nameDirectory;
  std::map<std::pair<uint16_t, uint16_t>, uint32_t> languageDirectory;
  for (const auto& [type, names] : tree) {
    nameDirectory[type] = at;
    at += directorySize(names.size());
  }
  size_t leaves = 0;
  for (const auto& [type, names] : tree) {
    for (const auto& [name, languages] : names) {
      languageDirectory[{type, name}] = at;
      at += directorySize(languages.size());
      leaves += languages.size();
    }
  }
  uint32_t dataEntry = at;
  uint32_t data = at + static_cast<uint32_t>(16 * leaves);
  uint32_t end = data;
  for (const Resource& r : resources) end += static_cast<uint32_t>((r.bytes.size() + 3) & ~size_t{3});

  std::vector<uint8_t> image(kRawOffset + end, 0);
  image[0] = 'M';
  image[1] = 'Z';
  Put32(image, 0x3C, 0x40);
  image[0x40] = 'P';
  image[0x41] = 'E';
  const uint32_t optionalSize = pe32Plus ? 240 : 224;
  const uint32_t directories = pe32Plus ? 112 : 96;
  Put16(image, 0x44, pe32Plus ? 0x8664 : 0x14C);
  Put16(image, 0x46, 1);
  Put16(image, 0x54, optionalSize);
  const size_t optional = 0x58;
  Put16(image, optional, pe32Plus ? 0x20B : 0x10B);
  Put32(image, optional + directories - 4, 16);
  Put32(image, optional + directories + 2 * 8, kSectionRva);
  Put32(image, optional + directories + 2 * 8 + 4, end);
  const size_t section = optional + optionalSize;
  Put32(image, section + 8, end);
  Put32(image, section + 12, kSectionRva);
  Put32(image, section + 16, end);
  Put32(image, section + 20, kRawOffset);

  const auto directory = [&](uint32_t offset, size_t entries) {
    Put16(image, kRawOffset + offset + 14, static_cast<uint32_t>(entries));
    return kRawOffset + offset + 16;
  };
  size_t entry = directory(0, tree.size());
  for (const auto& [type, names] : tree) {
    Put32(image, entry, type);
    Put32(image, entry + 4, 0x80000000u | nameDirectory[type]);
    entry += 8;
    size_t nameEntry = directory(nameDirectory[type], names.size());
    for (const auto& [name, languages] : names) {
      Put32(image, nameEntry, name);
      Put32(image, nameEntry + 4, 0x80000000u | languageDirectory[{type, name}]);
      nameEntry += 8;
      size_t languageEntry = directory(languageDirectory[{type, name}], languages.size());
      for (const auto& [language, bytes] : languages) {
        Put32(image, languageEntry, language);
        Put32(image, languageEntry + 4, dataEntry);
        languageEntry += 8;
        Put32(image, kRawOffset + dataEntry, kSectionRva + data);
        Put32(image, kRawOffset + dataEntry + 4, static_cast<uint32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), image.begin() + kRawOffset + data);
        dataEntry += 16;
        data += static_cast<uint32_t>((bytes.size() + 3) & ~size_t{3});
      }
    }
  }
  return image;
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

const std::vector<Resource> kProgram = {
    {kRtVersion, 1, 0x0804, "version block"},
    {kRtManifest, 1, 0x0409, "<assembly>the program's manifest</assembly>"},
    {kRtManifest, 2, 0x0409, "<assembly>an isolation manifest</assembly>"},
    {3, 7, 0x0804, "icon in Chinese"},
    {3, 7, 0x0409, "icon in English"},
};

TEST(PeResourceReaderTest, FindsAResourceByTypeNameAndLanguageInBothImageKinds) {
  const uint16_t chinese[] = {0x0804};
  const struct {
    const char* what;
    ResourceQuery query;
    std::string expected;
  } cases[] = {
      {"the program's manifest",
       {kRtManifest, platform::pe::kProcessManifestId},
       "<assembly>the program's manifest</assembly>"},
      {"the manifest of name 2", {kRtManifest, 2}, "<assembly>an isolation manifest</assembly>"},
      {"the first manifest", {kRtManifest, std::nullopt}, "<assembly>the program's manifest</assembly>"},
      {"the version in its only language", {kRtVersion, std::nullopt}, "version block"},
      {"US English before the first language", {3, 7}, "icon in English"},
      {"a language asked for", {3, 7, 1u << 20, chinese}, "icon in Chinese"},
  };
  for (bool pe32Plus : {false, true}) {
    const std::vector<uint8_t> image = ImageWith(kProgram, pe32Plus);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (pe32Plus ? " (PE32+)" : " (PE32)"));
      auto found = ExtractResource(image, c.query);
      ASSERT_TRUE(found.ok()) << found.error().text;
      EXPECT_EQ(Text(*found), c.expected);
    }
  }
}

TEST(PeResourceReaderTest, WhatTheImageDoesNotHoldIsRefused) {
  const std::vector<uint8_t> image = ImageWith(kProgram, false);
  const struct {
    const char* what;
    std::vector<uint8_t> image;
    ResourceQuery query;
  } cases[] = {
      {"a type it lacks", image, {14, std::nullopt}},
      {"a name it lacks", image, {kRtManifest, 3}},
      {"larger than allowed", image, {kRtManifest, 1, 10}},
      {"no manifest at all", ImageWith({{kRtVersion, 1, 0, "v"}}, false), {kRtManifest, 1}},
      {"no resources", ImageWith({}, false), {kRtManifest, 1}},
      {"not an image", std::vector<uint8_t>(512, 'x'), {kRtManifest, 1}},
      {"cut in the headers", std::vector<uint8_t>(image.begin(), image.begin() + 0x100), {kRtManifest, 1}},
  };
  for (const auto& c : cases) EXPECT_FALSE(ExtractResource(c.image, c.query).ok()) << c.what;
}

TEST(PeResourceReaderTest, EveryCutOrFlippedByteStaysInsideTheImage) {
  const std::vector<uint8_t> image = ImageWith(kProgram, true);
  // Sanitizers watch each read: one outside the buffer fails the run.
  for (size_t at = 0; at < image.size(); ++at) {
    std::vector<uint8_t> damaged = image;
    damaged[at] ^= 0xFF;
    (void)ExtractResource(damaged, {kRtManifest, 1});
    (void)ExtractResource(std::span<const uint8_t>(image.data(), at), {kRtManifest, 1});
  }
}

}  // namespace
