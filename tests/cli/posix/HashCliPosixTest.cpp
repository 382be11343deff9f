// The hash store against lists made by coreutils from random files the scan has never
// seen: import an .hsb, an .hdb and a sha256sum list, scan, and find exactly those
// files. And a 2 GiB file, hashed whole.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "../CliFixture.h"

namespace {

// The first word of what `command` prints.
std::string FirstWordOf(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char buffer[512] = {};
  const size_t got = std::fread(buffer, 1, sizeof buffer - 1, pipe);
  ::pclose(pipe);
  std::string text(buffer, got);
  return text.substr(0, text.find_first_of(" \n"));
}

// All that `command` prints.
std::string OutputOf(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  ::pclose(pipe);
  return text;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class HashCliPosixTest : public cli::testing::CliFixture {
 protected:
  void SetUp() override { ASSERT_EQ(Run({"sig", "add", "Nothing.Here", "1234"}), 0) << console_.err; }
  std::set<std::string> FoundPaths() {
    std::set<std::string> found;
    std::string out = console_.out;
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = out.substr(start, end - start);
      const size_t colon = line.rfind(": ");
      if (line.ends_with(" FOUND") && colon != std::string::npos) found.insert(line.substr(0, colon));
    }
    return found;
  }
};

TEST_F(HashCliPosixTest, ListsMadeByCoreutilsFromRandomFilesFindExactlyThoseFiles) {
  std::mt19937 random(4242);
  const char* const kExtensions[] = {".exe", ".jpg", ".dat", "", ".txt", ".zip"};
  std::vector<std::string> paths;
  for (int i = 0; i < 60; ++i) {
    const std::string folder = "tree/d" + std::to_string(i % 4) + (i % 3 == 0 ? "/deeper" : "");
    std::filesystem::create_directories(std::filesystem::path(folder_ / folder));
    const std::string relative = folder + "/f" + std::to_string(i) + kExtensions[random() % 6];
    // Sizes repeat, so that a size alone never decides.
    std::string content(1000 + 100 * (random() % 8), '\0');
    for (char& ch : content) ch = static_cast<char>(random());
    folder_.Write(relative, content);
    paths.push_back(folder_ / relative);
  }
  std::shuffle(paths.begin(), paths.end(), random);
  const std::vector<std::string> byHsb(paths.begin(), paths.begin() + 6);
  const std::vector<std::string> byHdb(paths.begin() + 6, paths.begin() + 12);
  const std::vector<std::string> bySums(paths.begin() + 12, paths.begin() + 18);

  std::string hsb = "# made by sha256sum\n";
  for (size_t i = 0; i < byHsb.size(); ++i) {
    hsb += FirstWordOf("sha256sum " + Quoted(byHsb[i])) + ":" + std::to_string(std::filesystem::file_size(byHsb[i])) +
           ":Held.Hsb-" + std::to_string(i) + "\n";
  }
  std::string hdb;
  for (size_t i = 0; i < byHdb.size(); ++i) {
    hdb += FirstWordOf("md5sum " + Quoted(byHdb[i])) + ":" + std::to_string(std::filesystem::file_size(byHdb[i])) +
           ":Held.Hdb-" + std::to_string(i) + "\r\n";
  }
  // Lines for files that are not there: the digests of other bytes, at sizes the
  // tree's files have.
  for (int i = 0; i < 5; ++i) {
    hsb += FirstWordOf("head -c " + std::to_string(1000 + 100 * i) + " /dev/urandom | sha256sum") + ":" +
           std::to_string(1000 + 100 * i) + ":Not.There\n";
  }
  std::string sumsCommand = "sha256sum";
  for (const std::string& path : bySums) sumsCommand += " " + Quoted(path);
  folder_.Write("held.hsb", hsb);
  folder_.Write("held.hdb", hdb);
  folder_.Write("held.sha256", OutputOf(sumsCommand));

  ASSERT_EQ(Run({"sig", "import", folder_ / "held.hsb", folder_ / "held.hdb", folder_ / "held.sha256"}), 0)
      << console_.err;
  EXPECT_NE(console_.out.find("added: 23\n"), std::string::npos) << console_.out;
  ASSERT_EQ(Run({"scan", folder_ / "tree"}), 1) << console_.err;
  std::set<std::string> expected(byHsb.begin(), byHsb.end());
  expected.insert(byHdb.begin(), byHdb.end());
  expected.insert(bySums.begin(), bySums.end());
  EXPECT_EQ(FoundPaths(), expected);
}

// A 2 GiB file (sparse: it costs no disk) whose size is listed is read whole; its
// digest was worked out once with sha256sum.
TEST_F(HashCliPosixTest, ATwoGibibyteFileIsHashedWhole) {
  constexpr off_t kSize = off_t{2} << 30;
  // In memory where the machine has it: a hole there reads without filling the cache.
  std::error_code error;
  const bool shm = std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0;
  testing_support::TempFolder place(shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path());
  std::filesystem::create_directories(std::filesystem::path(place / "big"));
  const std::string path = place / "big/sparse.img";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, "END", 3, kSize - 3), 3);
  ::close(fd);
  folder_.Write("big.hsb", "456df9f286d63d56f6f8b21187683a9946bd3de496a9b41c6b9136ff867567b0:" + std::to_string(kSize) +
                               ":Giant.File\n" + "456df9f286d63d56f6f8b21187683a9946bd3de496a9b41c6b9136ff867567b0:" +
                               std::to_string(kSize - 1) + ":Other.Size\n");
  ASSERT_EQ(Run({"sig", "import", folder_ / "big.hsb"}), 0) << console_.err;
  ASSERT_EQ(Run({"scan", place / "big"}), 1) << console_.err;
  EXPECT_EQ(console_.out, path + ": Giant.File FOUND\nScanned objects: 1\nScanned folders: 0\nInfected files: 1\n");
}

}  // namespace
