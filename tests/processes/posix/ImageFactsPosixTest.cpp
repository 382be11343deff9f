// The executables' facts of the process list on this machine's files: a file changed
// under its name between two lists, in place or replaced, is read again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "../ProcessesFixture.h"
#include "platform/fake/FakeProcesses.h"
#include "processes/engine/ModPowerRemoval.h"
#include "support/TempFolder.h"

namespace processes::testing {
namespace {

// This machine's files with processes the test starts.
class RealFilesPlatform final : public platform::Platform {
 public:
  platform::Files& files() override { return native_->files(); }
  platform::System& system() override { return native_->system(); }
  // Only the processes are fake. Their paths lead to real files, so the list meets real inodes and
  // real changes on disk.
  platform::Processes& processes() override { return processes_; }
  platform::fake::FakeProcesses& fakeProcesses() { return processes_; }

 private:
  std::unique_ptr<platform::Platform> native_ = platform::CreateNativePlatform();
  platform::fake::FakeProcesses processes_;
};

ino_t InodeOf(const std::string& path) {
  // A failed stat gives 0, so a missing file does not stop the test here.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class ImageFactsPosixTest : public ::testing::Test {
 protected:
  // Builds a whole new list on each call but passes the same `images`, so a second call in one
  // test meets whatever the first one kept. An id without a row fails the test and gives empty
  // facts.
  ImageFacts FactsOf(uint32_t id) {
    for (const ProcessRow& row : ListProcessRows(platform, images)) {
      if (row.id == id) return {row.cells[kColDescription], row.cells[kColSize], row.cells[kColFingerprint]};
    }
    ADD_FAILURE() << "no row of " << id;
    return {};
  }

  RealFilesPlatform platform;
  ImageFactsCache images;
  testing_support::TempFolder folder;
};

TEST_F(ImageFactsPosixTest, AFileChangedUnderItsNameIsReadAgainWhateverKeepsItsInodeAndSize) {
  const std::string sample = SampleProgramBytes();
  std::string altered = sample;
  // XOR with a nonzero value is sure to change the byte, and the length stays the same. The byte
  // has to lie in the part the fingerprint covers, since the fingerprint is expected to differ.
  altered[1024 - 1] = static_cast<char>(altered[1024 - 1] ^ 0x33);
  const struct {
    const char* how;
    bool inPlace;
  } cases[] = {{"written in place", true}, {"replaced by rename", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string path = folder / "app.exe";
    // Puts the original bytes back, as the case before left the altered ones under this name.
    folder.Write("app.exe", sample);
    const uint32_t id = platform.fakeProcesses().Start(path);
    const ImageFacts before = FactsOf(id);
    EXPECT_EQ(before.description, "Kestrix 版本样例程序");
    const ino_t inode = InodeOf(path);
    if (c.inPlace) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      // Writes the single byte at offset 1023 without truncating, so the inode and the size both
      // stay and neither can give the change away.
      ASSERT_EQ(::pwrite(fd, altered.data() + 1023, 1, 1023), 1);
      ::close(fd);
      EXPECT_EQ(InodeOf(path), inode);
    } else {
      folder.Write("new.exe", altered);
      // The rename puts another file of equal size under the name while the process keeps its
      // path.
      ASSERT_EQ(std::rename((folder / "new.exe").c_str(), path.c_str()), 0);
    }
    const ImageFacts after = FactsOf(id);
    // DescribeByPath is given no cache, so it serves as the measure for what the cached list
    // returns.
    EXPECT_EQ(after, DescribeByPath(platform.files(), path));
    EXPECT_EQ(after.sizeCell, before.sizeCell);
    EXPECT_NE(after.fingerprint, before.fingerprint);
    // Ends this case's process, so the next case starts its own on the same path.
    ASSERT_TRUE(platform.processes().Terminate(id, 0).ok());
  }
}

TEST_F(ImageFactsPosixTest, ALinkAtTheNameIsDescribedByItsPathAndNeverKept) {
  folder.Write("real.exe", SampleProgramBytes());
  std::filesystem::create_symlink(folder / "real.exe", folder / "link.exe");
  const uint32_t id = platform.fakeProcesses().Start(folder / "link.exe");
  EXPECT_EQ(FactsOf(id), DescribeByPath(platform.files(), folder / "link.exe"));
  EXPECT_EQ(FactsOf(id).description, "Kestrix 版本样例程序");
  // Two lists have been built by now and the cache is still empty, so the link's facts were not
  // stored on either pass.
  EXPECT_EQ(images.Size(), 0u);
}

}  // namespace
}  // namespace processes::testing
