// The file facts as display texts: attribute letters, version texts, short paths and
// working sets, on the fake machine.
#include "processes/engine/ModFilePath.h"

#include <gtest/gtest.h>

#include "ProcessesFixture.h"
#include "VersionSampleTexts.h"

namespace processes::testing {
namespace {

TEST(AttributeLettersTest, TheWholeValueIsLookedUp) {
  const struct {
    std::optional<uint32_t> value;
    const char* letters;
  } cases[] = {
      {1, "R"},
      {2, "H"},
      {3, "RH"},
      {4, "S"},
      {5, "RS"},
      {6, "HS"},
      {7, "RHS"},
      {32, "A"},
      {33, "RA"},
      {34, "HA"},
      {35, "RHA"},
      {36, "SA"},
      {37, "RSA"},
      {38, "HSA"},
      {39, "RHSA"},
      {128, "Normal"},
      // A folder, an archived folder, no bit, compressed or temporary bits, normal with another bit, none.
      {16, "N/A"},
      {48, "N/A"},
      {0, "N/A"},
      {0x820, "N/A"},
      {0x120, "N/A"},
      {129, "N/A"},
      {std::nullopt, "N/A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AttributeLetters(c.value), c.letters) << (c.value ? std::to_string(*c.value) : "none");
  }
}

TEST(TranslationCodeTest, EightUpperCaseDigits) {
  EXPECT_EQ(TranslationCode(0x080404B0), "080404B0");
  EXPECT_EQ(TranslationCode(0x000004E4), "000004E4");
  EXPECT_EQ(TranslationCode(0x040904b0), "040904B0");
}

class FilePathTest : public ProcessesFixture {};

TEST_F(FilePathTest, TheSampleProgramsFieldsComeFromItsFirstTranslation) {
  Add("C:\\Tools\\VersionSample.exe", SampleProgramBytes());
  const VersionInfo info = GetFileVersionFields(platform.files(), "C:\\Tools\\VersionSample.exe");
  EXPECT_EQ(info.translation, kSampleTranslation);
  const auto expected = SampleFields();
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(info.fields[i], expected[i]) << kVersionKeys[i];
  EXPECT_EQ(info.Field("CompanyName"), "红隼样例工作室");
  // Only in the second translation's table: not shown.
  EXPECT_EQ(info.Field("PrivateBuild"), "N/A");
}

TEST_F(FilePathTest, FilesWithoutAVersionResourceOrMissingGetTheirTexts) {
  Add("C:\\Tools\\plain.exe", "MZ but nothing more");
  Add("C:\\Tools\\notes.txt", "hello");
  for (const char* path : {"C:\\Tools\\plain.exe", "C:\\Tools\\notes.txt", "C:\\Tools"}) {
    const VersionInfo info = GetFileVersionFields(platform.files(), path);
    EXPECT_EQ(info.translation, "") << path;
    for (const std::string& field : info.fields) EXPECT_EQ(field, "N/A") << path;
  }
  const VersionInfo missing = GetFileVersionFields(platform.files(), "C:\\Tools\\gone.exe");
  for (const std::string& field : missing.fields) EXPECT_EQ(field, "The file \"\" N/A");
}

TEST_F(FilePathTest, HiddenSystemAndReadOnlyFilesAreRead) {
  Add("C:\\Tools\\VersionSample.exe", SampleProgramBytes());
  ASSERT_TRUE(files().SetAttributes("C:\\Tools\\VersionSample.exe", 1 | 2 | 4 | 32).ok());
  EXPECT_EQ(GetFileVersionFields(platform.files(), "C:\\Tools\\VersionSample.exe").Field("InternalName"),
            "VersionSample");
  EXPECT_EQ(GetAttributeLetters(platform.files(), "C:\\Tools\\VersionSample.exe"), "RHSA");
  EXPECT_EQ(GetAttributeLetters(platform.files(), "C:\\Tools\\gone.exe"), "N/A");
  EXPECT_EQ(GetShortPath(platform.files(), "C:\\Tools\\VersionSample.exe"), "C:\\Tools\\VersionSample.exe");
  EXPECT_EQ(GetShortPath(platform.files(), "C:\\Tools\\gone.exe"), "");
}

TEST_F(FilePathTest, WorkingSetTexts) {
  platform::fake::FakeProcesses::Options big = Owned(kUserSid);
  big.workingSet = 123456789;
  const uint32_t running = StartSample("C:\\Tools\\VersionSample.exe", big);
  platform::fake::FakeProcesses::Options unreadable = Owned(kUserSid);
  unreadable.workingSet = std::nullopt;
  const uint32_t noCounters = StartSample("C:\\Tools\\VersionSample.exe", unreadable);
  platform::fake::FakeProcesses::Options denied = Owned(kUserSid);
  denied.accessDenied = true;
  const uint32_t protectedOne = StartSample("C:\\Tools\\VersionSample.exe", denied);
  EXPECT_EQ(GetWorkingSetText(platform.processes(), running), "123456789");
  EXPECT_EQ(GetWorkingSetText(platform.processes(), noCounters), "0");
  EXPECT_EQ(GetWorkingSetText(platform.processes(), protectedOne), "N/A");
  EXPECT_EQ(GetWorkingSetText(platform.processes(), 0), "N/A");
  ASSERT_TRUE(platform.processes().Terminate(running, 0).ok());
  EXPECT_EQ(GetWorkingSetText(platform.processes(), running), "N/A");
}

}  // namespace
}  // namespace processes::testing
