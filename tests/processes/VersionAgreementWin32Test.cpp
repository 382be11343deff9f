// The version resource as the system's API reads it and as our PE reader reads it,
// on our sample program (freshly built and the copy the Linux tests read) and on
// programs and libraries of the system: both must give the same answers.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "VersionSampleTexts.h"
#include "platform/PeVersionReader.h"
#include "platform/Platform.h"
#include "processes/engine/ModFilePath.h"

namespace processes::testing {
namespace {

// Our reader asked for the languages the system's loader asks for.
std::unique_ptr<platform::VersionResource> OurReading(platform::Files& files, const std::string& path) {
  // In Windows' numbering 0 is the neutral language and 0x0409 is US English; the user's interface
  // language stands between them.
  const uint16_t languages[] = {0, GetUserDefaultUILanguage(), 0x0409};
  auto block = platform::pe::ExtractVersionBlock(
      [&](uint64_t offset, std::span<uint8_t> buffer) { return files.ReadAt(path, offset, buffer); }, languages);
  // A null result means no version block was found. The comparison below relies on it matching a
  // failed read through the API.
  if (!block) return nullptr;
  return platform::pe::VersionResourceFromBlock(std::move(*block));
}

// The fixture's path as a Windows program names it: the source tree is reached through
// Wine's drive for the Linux root.
std::string FixturePath() {
  std::string path = KESTRIX_SOURCE_DIR "/tests/fixtures/VersionSample.exe";
  // A path that does not start with a slash gets no drive prefix; only its separators change.
  if (path.starts_with("/")) path = "Z:" + path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string SystemFolderFile(const char* name) {
  char folder[MAX_PATH] = {};
  GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder) + "\\" + name;
}

TEST(VersionAgreementWin32Test, TheApiAndOurReaderGiveTheSameTexts) {
  auto native = platform::CreateNativePlatform();
  platform::Files& files = native->files();
  const std::string paths[] = {KESTRIX_VERSION_SAMPLE,          FixturePath(),
                               SystemFolderFile("notepad.exe"), SystemFolderFile("kernel32.dll"),
                               SystemFolderFile("regedit.exe"), SystemFolderFile("user32.dll")};
  int compared = 0;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // System programs differ between machines, so an absent one is skipped, not failed. The count
    // at the end keeps the test from passing with too little compared.
    if (!files.Exists(path)) continue;
    auto api = files.ReadVersionResource(path);
    auto ours = OurReading(files, path);
    // Both readers must succeed or fail together. After this check a non-null `ours` also means
    // `api` holds a value, so it can be dereferenced below.
    ASSERT_EQ(api.ok(), ours != nullptr);
    if (!ours) continue;
    ++compared;
    const auto translations = (*api)->Translations();
    ASSERT_EQ(translations, ours->Translations());
    std::vector<std::string> tables;
    for (uint32_t pair : translations) tables.push_back(TranslationCode(pair));
    // US English with the Unicode code page (0x04B0 is 1200) is tried even where the file does not
    // list it, so the readers must also agree on a table that is absent.
    tables.push_back("040904B0");
    for (const std::string& table : tables) {
      for (std::string_view key : kVersionKeys) {
        EXPECT_EQ((*api)->StringValue(table, key), ours->StringValue(table, key)) << table << "\\" << key;
      }
    }
  }
  // At least two files must have had a version resource that both readers could read.
  EXPECT_GE(compared, 2);
}

TEST(VersionAgreementWin32Test, TheSampleProgramsFieldsThroughTheApi) {
  auto native = platform::CreateNativePlatform();
  for (const std::string& path : {std::string(KESTRIX_VERSION_SAMPLE), FixturePath()}) {
    SCOPED_TRACE(path);
    const VersionInfo info = GetFileVersionFields(native->files(), path);
    // Both copies are held to the same texts, so a fixture left behind after the sample's resource
    // changes fails here, with its path in the trace.
    EXPECT_EQ(info.translation, kSampleTranslation);
    const auto expected = SampleFields();
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(info.fields[i], expected[i]) << kVersionKeys[i];
  }
}

TEST(VersionAgreementWin32Test, ShortPathsAreWholeAndMissingFilesHaveNone) {
  auto native = platform::CreateNativePlatform();
  // The process id in the folder's name keeps test runs going on at the same time apart.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kx short " + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  // The name is far longer than eight characters and its extension longer than three, so it cannot
  // serve as its own short name.
  const std::filesystem::path file = folder / "a rather long program name.executable";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // its short path is asked for.
  std::ofstream(file) << "MZ";
  const std::string path = file.string();
  const std::string shortPath = GetShortPath(native->files(), path);
  ASSERT_FALSE(shortPath.empty());
  EXPECT_NE(shortPath, path);
  const std::string name = shortPath.substr(shortPath.find_last_of('\\') + 1);
  // Twelve is the longest 8.3 name: eight characters, a dot and three more.
  EXPECT_LE(name.size(), 12u) << shortPath;
  EXPECT_TRUE(std::filesystem::exists(shortPath)) << shortPath;
  // Nothing exists at this path, and the failure shows as an empty string, not as the long path
  // handed back.
  EXPECT_EQ(GetShortPath(native->files(), (folder / "gone.exe").string()), "");
  const VersionInfo missing = GetFileVersionFields(native->files(), (folder / "gone.exe").string());
  EXPECT_EQ(missing.fields[0], "The file \"\" N/A");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace processes::testing
