// The executables' facts of the process list: read once per file however many
// processes run it, and read again whenever another file is at the name.
#include "processes/engine/ImageFacts.h"

#include <gtest/gtest.h>

#include "ProcessesFixture.h"
#include "processes/engine/ModPowerRemoval.h"

namespace processes::testing {
namespace {

class ImageFactsTest : public ProcessesFixture {
 protected:
  // The rows' file facts by process id.
  std::map<uint32_t, ImageFacts> FactsById(const std::vector<ProcessRow>& rows) {
    std::map<uint32_t, ImageFacts> facts;
    for (const ProcessRow& row : rows) {
      facts[row.id] = {row.cells[kColDescription], row.cells[kColSize], row.cells[kColFingerprint]};
    }
    return facts;
  }
  // The sample program with one byte of its fingerprint's samples changed: the same
  // size and description, another fingerprint.
  static std::string AlteredSample() {
    std::string bytes = SampleProgramBytes();
    bytes[512 - 1] = static_cast<char>(bytes[512 - 1] ^ 0x5A);
    return bytes;
  }
};

TEST_F(ImageFactsTest, ProcessesOfOneFileReadItsVersionOnceAndShowTheSameFacts) {
  const uint32_t first = StartSample("C:\\Tools\\VersionSample.exe");
  const uint32_t second = StartSample("C:\\Tools\\VersionSample.exe");
  const uint32_t third = StartSample("C:\\TOOLS\\versionsample.EXE");
  const uint32_t other = StartSample("C:\\Other\\VersionSample.exe");
  files().versionReads = 0;
  const auto facts = FactsById(ListProcessRows(platform));
  // Kestrix.exe, C:\Tools\VersionSample.exe (whichever way its name is written) and
  // C:\Other\VersionSample.exe.
  EXPECT_EQ(files().versionReads, 3);
  ASSERT_EQ(facts.size(), 5u);
  EXPECT_EQ(facts.at(first).description, "Kestrix 版本样例程序");
  EXPECT_EQ(facts.at(second), facts.at(first));
  EXPECT_EQ(facts.at(third), facts.at(first));
  // Another file of the same bytes is described apart, and alike.
  EXPECT_EQ(facts.at(other), facts.at(first));
}

TEST_F(ImageFactsTest, AFileReplacedUnderItsNameBetweenTwoListsIsReadAgain) {
  const std::string path = "C:\\Tools\\VersionSample.exe";
  const uint32_t before = StartSample(path);
  ImageFactsCache images;
  const auto first = FactsById(ListProcessRows(platform, images));
  ASSERT_EQ(first.count(before), 1u);

  // An unchanged file is not read again by the next list.
  files().versionReads = 0;
  EXPECT_EQ(FactsById(ListProcessRows(platform, images)).at(before), first.at(before));
  EXPECT_EQ(files().versionReads, 0);

  // The program is updated: same name, same size, other bytes.
  ASSERT_TRUE(processes().Terminate(before, 0).ok());
  Add(path, AlteredSample());
  const uint32_t after = processes().Start(path, Owned(kUserSid));
  const auto second = FactsById(ListProcessRows(platform, images));
  EXPECT_EQ(files().versionReads, 1);
  ASSERT_EQ(second.count(after), 1u);
  EXPECT_EQ(second.at(after).sizeCell, first.at(before).sizeCell);
  EXPECT_EQ(second.at(after).description, first.at(before).description);
  EXPECT_NE(second.at(after).fingerprint, first.at(before).fingerprint);
  EXPECT_EQ(second.at(after), DescribeByPath(files(), path));
}

TEST_F(ImageFactsTest, AFileWrittenInPlaceIsReadAgainAndForgottenFilesAreDropped) {
  const std::string path = "C:\\Tools\\Growing.exe";
  Add(path, SampleProgramBytes());
  const uint32_t id = processes().Start(path, Owned(kUserSid));
  processes().LetImageGo(id);
  ImageFactsCache images;
  const auto first = FactsById(ListProcessRows(platform, images));
  // Past the next whole KB and over the samples at 6000 and 7000.
  const std::vector<uint8_t> tail(4096, 'x');
  ASSERT_TRUE(files().Append(path, tail).ok());
  const auto second = FactsById(ListProcessRows(platform, images));
  EXPECT_NE(second.at(id).sizeCell, first.at(id).sizeCell);
  EXPECT_NE(second.at(id).fingerprint, first.at(id).fingerprint);
  EXPECT_EQ(second.at(id), DescribeByPath(files(), path));

  // Only what the latest list used is kept: Kestrix.exe and the appended file.
  EXPECT_EQ(images.Size(), 3u);
  (void)ListProcessRows(platform, images);
  EXPECT_EQ(images.Size(), 2u);
}

TEST_F(ImageFactsTest, WhatCannotBeOpenedIsDescribedByItsPathAsBefore) {
  // A missing file, a link at the name, and a file another program holds locked.
  const uint32_t missing = processes().Start("C:\\Gone\\gone.exe", Owned(kUserSid));
  Add("C:\\Tools\\Real.exe", SampleProgramBytes());
  ASSERT_TRUE(files().AddLink("C:\\Tools\\Link.exe", "C:\\Tools\\Real.exe").ok());
  const uint32_t linked = processes().Start("C:\\Tools\\Link.exe", Owned(kUserSid));
  const uint32_t locked = StartSample("C:\\Tools\\Locked.exe");
  processes().LetImageGo(locked);
  ASSERT_TRUE(files().Lock("C:\\Tools\\Locked.exe").ok());
  ImageFactsCache images;
  const auto facts = FactsById(ListProcessRows(platform, images));
  EXPECT_EQ(facts.at(missing).description, "The file \"\" N/A");
  EXPECT_EQ(facts.at(missing).fingerprint, "17FFF7AB");
  EXPECT_EQ(facts.at(linked), DescribeByPath(files(), "C:\\Tools\\Link.exe"));
  EXPECT_EQ(facts.at(linked).description, "Kestrix 版本样例程序");
  EXPECT_EQ(facts.at(locked), DescribeByPath(files(), "C:\\Tools\\Locked.exe"));
  // Nothing of them is kept; Kestrix.exe is.
  EXPECT_EQ(images.Size(), 1u);
}

TEST_F(ImageFactsTest, FactsOfAFileChangedJustBeforeTheyWereReadServeOnlyTheirOwnList) {
  // The fake's stamps carry no clock (their times are 0); a list that starts a second
  // after that finds the file just written, as a coarse file system clock could have
  // kept its stamp through another write in the same tick.
  const std::string path = "C:\\Tools\\VersionSample.exe";
  Add(path, SampleProgramBytes());
  const auto at = [](int seconds) { return std::chrono::system_clock::time_point(std::chrono::seconds(seconds)); };
  ImageFactsCache images;
  struct Step {
    int listStartsAt;
    int describes;
    int reads;
  };
  // Within a list a file is read once; a later list reads it again until its facts were
  // read long enough after its last change.
  const Step steps[] = {{1, 2, 1}, {2, 1, 1}, {4, 1, 1}, {5, 2, 0}, {60, 1, 0}};
  for (const Step& step : steps) {
    images.StartList(at(step.listStartsAt));
    files().versionReads = 0;
    for (int i = 0; i < step.describes; ++i) {
      EXPECT_EQ(images.Describe(files(), path), DescribeByPath(files(), path));
    }
    // DescribeByPath reads once more each time.
    EXPECT_EQ(files().versionReads - step.describes, step.reads) << "list at " << step.listStartsAt << " s";
  }
}

}  // namespace
}  // namespace processes::testing
