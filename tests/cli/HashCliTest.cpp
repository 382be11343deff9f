// kestrix-cli's hash store commands on real files: import with its report and exit
// codes, scans that find files by hash and quarantine them, export, list, remove,
// and a damaged store, which is never used.
#include <algorithm>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "CliFixture.h"
#include "platform/Digests.h"
#include "signatures/engine/HashStoreFile.h"

namespace {

// Feeds hash lists built from random file contents to the sig and scan commands, then checks exit
// codes, printed text and the store file left on disk. Hex computes the digests the lists are made
// of, so no expected hash is written out by hand. SetUp lays out a small tree to scan, and the
// tests write their lists beside it. Commands within a test build on the store that earlier ones
// left, so their order matters.
std::string Hex(platform::DigestKind kind, const std::string& content) {
  return platform::ToHex(*platform::DigestOf(kind, {reinterpret_cast<const uint8_t*>(content.data()), content.size()}));
}

class HashCliTest : public cli::testing::CliFixture {
 protected:
  void SetUp() override {
    // A signature database with one record no file here has: a scan needs one.
    ASSERT_EQ(Run({"sig", "add", "Nothing.Here", "1234"}), 0) << console_.err;
    std::filesystem::create_directories(std::filesystem::u8path(folder_ / "tree/sub"));
    // The fixed seed gives the same bytes on every run, and the standard fixes the output of this
    // generator, so a failure can be reproduced elsewhere.
    std::mt19937 random(99);
    for (auto* content : {&listed_, &other_}) {
      // Sizes fall between 5000 and 5999 bytes. Size and bytes are drawn from one generator in
      // turn, so an extra draw here changes everything after it.
      content->resize(5000 + random() % 1000);
      for (char& ch : *content) ch = static_cast<char>(random());
    }
    folder_.Write("tree/sub/listed.jpg", listed_);
    folder_.Write("tree/other.bin", other_);
  }
  // Gives the path as the commands print it. The test folder's paths are joined with forward
  // slashes, so where the separator is a backslash the expected text would not match without the
  // replacement.
  std::string Native(const std::string& relative) const {
    std::string path = folder_ / relative;
    std::replace(path.begin(), path.end(), '/', platform_->files().Separator());
    return path;
  }
  // Compared word for word with the path in the list output and at the start of the refusal
  // message.
  std::string Store() const { return folder_ / "Hashes.kxh"; }

  // The contents of tree/sub/listed.jpg and tree/other.bin, kept so that the tests can take
  // digests and sizes of the very bytes on disk.
  std::string listed_;
  std::string other_;
};

TEST_F(HashCliTest, ImportReportsWhatItTookAndExitsByWhatItCouldNot) {
  const std::string good = Hex(platform::DigestKind::Sha256, listed_) + ":" + std::to_string(listed_.size()) + ":A\n";
  folder_.Write("good.hsb", good);
  folder_.Write("some-bad.hsb", good + "zz:1:B\r\n" + Hex(platform::DigestKind::Md5, other_) + ":12:\n");
  // The length is given because the text begins with a zero byte and would otherwise be taken as
  // empty.
  folder_.Write("binary.hsb", std::string("\0\1\2", 3));
  struct Case {
    std::string what;
    std::vector<std::string> args;
    int exit;
    std::string out;  ///< the first line of standard output, or what it all is
    std::string err;
  };
  // The cases share one store and run in this order. The first adds the entry, so the second and
  // third report added: 0, and the lists that fail as a whole add nothing: the count after the
  // loop is still 1.
  const Case cases[] = {
      {"all taken", {"good.hsb"}, 0, "added: 1", ""},
      {"again: already present", {"good.hsb"}, 0, "added: 0", ""},
      {"some lines rejected",
       {"some-bad.hsb"},
       1,
       "added: 0",
       Native("some-bad.hsb") + ":2: rejected: not hex\n" + Native("some-bad.hsb") + ":3: rejected: empty name\n"},
      {"a list that cannot be read", {"good.hsb", "missing.hsb"}, 2, "", "cannot be read"},
      {"a list that is no text", {"binary.hsb"}, 2, "", "not a text file"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"sig", "import"};
    for (const std::string& name : c.args) args.push_back(Native(name));
    EXPECT_EQ(Run(args), c.exit) << c.what << console_.err;
    EXPECT_EQ(console_.out.substr(0, c.out.size()), c.out) << c.what << console_.out;
    // An empty expected text is a prefix of any output, so the cases that must print nothing need
    // this exact comparison.
    if (c.out.empty()) {
      EXPECT_EQ(console_.out, "") << c.what;
    }
    EXPECT_NE(console_.err.find(c.err), std::string::npos) << c.what << console_.err;
  }
  EXPECT_EQ(Run({"sig", "list", "--hashes"}), 0);
  EXPECT_EQ(console_.out,
            "hashes=1 store=" + Store() + "\nSHA-256 1 any-size=0\nSHA-1 0 any-size=0\nMD5 0 any-size=0\n");
}

TEST_F(HashCliTest, AScanFindsAndQuarantinesAFileByHashWhateverItsName) {
  // The layout of sha1sum: digest, two spaces, file name. The name becomes the threat name, so
  // with the prefix given below the scan reports Feed.listed.jpg.
  folder_.Write("list.txt", Hex(platform::DigestKind::Sha1, listed_) + "  listed.jpg\n");
  ASSERT_EQ(Run({"sig", "import", "--name-prefix", "Feed.", Native("list.txt")}), 0) << console_.err;
  EXPECT_NE(console_.out.find("any size (*)"), std::string::npos) << "a sha1sum list gives no sizes";

  ASSERT_EQ(Run({"scan", Native("tree")}), 1) << console_.err;
  EXPECT_EQ(console_.out, Native("tree/sub/listed.jpg") +
                              ": Feed.listed.jpg FOUND\nScanned objects: 3\nScanned folders: 1\nInfected files: 1\n");
  // The first scan only reported the file and left it in place, which is why this one can find it
  // again. A find gives exit code 1 even when the file was quarantined.
  ASSERT_EQ(Run({"scan", "--quarantine", Native("tree")}), 1) << console_.err;
  EXPECT_NE(console_.out.find(": Feed.listed.jpg FOUND, quarantined as listed.jpg.jpg.zeq"), std::string::npos)
      << console_.out;
  EXPECT_FALSE(folder_.Exists("tree/sub/listed.jpg"));
  EXPECT_TRUE(folder_.Exists("tree/other.bin"));
}

TEST_F(HashCliTest, ExportListAndRemove) {
  const std::string sha = Hex(platform::DigestKind::Sha256, listed_);
  const std::string md5 = Hex(platform::DigestKind::Md5, other_);
  // One entry has an exact size, the other takes any size and carries a fourth field. Both the
  // star and that field must come back unchanged in the hdb export.
  folder_.Write("mixed.hsb", sha + ":" + std::to_string(listed_.size()) + ":Win.A\n" + md5 + ":*:Win.B:73\n");
  ASSERT_EQ(Run({"sig", "import", Native("mixed.hsb")}), 0) << console_.err;

  ASSERT_EQ(Run({"sig", "export", "--format", "hsb"}), 0);
  EXPECT_EQ(console_.out, sha + ":" + std::to_string(listed_.size()) + ":Win.A\n");
  // The note about the MD5 entry goes to standard error, so standard output holds nothing but the
  // list and can be redirected to a file.
  EXPECT_EQ(console_.err, "note: 1 entry was left out: of a kind this format does not hold\n");
  ASSERT_EQ(Run({"sig", "export", "--format", "hdb", Native("out.hdb")}), 0);
  const auto written = folder_.Read("out.hdb");
  EXPECT_EQ(std::string(written.begin(), written.end()), md5 + ":*:Win.B:73\n");
  ASSERT_EQ(Run({"sig", "export", "--format", "sha256sum"}), 0);
  // This format has no place for a size, so the entry comes out as digest and name alone.
  EXPECT_EQ(console_.out, sha + "  Win.A\n");
  EXPECT_EQ(Run({"sig", "export", "--format", "zip"}), 2);
  EXPECT_EQ(Run({"sig", "export"}), 2);

  EXPECT_EQ(Run({"sig", "remove", "--hash", md5}), 0);
  EXPECT_EQ(console_.out, "removed: 1\n");
  // A well-formed digest that is no longer in the store gives 1, while text that is no digest at
  // all gives 2.
  EXPECT_EQ(Run({"sig", "remove", "--hash", md5}), 1);
  EXPECT_EQ(Run({"sig", "remove", "--hash", "xyz"}), 2);
  ASSERT_EQ(Run({"sig", "list", "--hashes"}), 0);
  // The ninth character is the space after the number, so a count such as 10 would not pass.
  EXPECT_EQ(console_.out.substr(0, 9), "hashes=1 ");
}

// A damaged store is refused by every command that reads it, rewritten by none, and
// a scan runs without it by fingerprint and exits 2.
TEST_F(HashCliTest, ADamagedStoreIsNeverUsedNorRewritten) {
  folder_.Write("good.hsb", Hex(platform::DigestKind::Sha256, listed_) + ":" + std::to_string(listed_.size()) + ":A\n");
  ASSERT_EQ(Run({"sig", "import", Native("good.hsb")}), 0) << console_.err;
  std::vector<uint8_t> store = folder_.Read("Hashes.kxh");
  // Losing the last five bytes turns a store the import has just written into one that is cut
  // short.
  store.resize(store.size() - 5);
  folder_.Write("Hashes.kxh", store);
  const std::string refused = Store() + ": cut short or run on";

  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"sig", "list", "--hashes"},
                                             {"sig", "export", "--format", "hsb"},
                                             {"sig", "import", Native("good.hsb")},
                                             {"sig", "remove", "--hash", Hex(platform::DigestKind::Sha256, listed_)},
                                             {"scan", Native("tree")}}) {
    EXPECT_EQ(Run(args), 2) << args[1];
    // Searching backwards from position 0 can match only there, so this asks whether the error
    // text begins with the refusal.
    EXPECT_EQ(console_.err.rfind(refused, 0), 0u) << args[1] << ": " << console_.err;
    EXPECT_EQ(folder_.Read("Hashes.kxh"), store) << args[1];
  }
  // The scan is the last command of the loop, so the console still holds its output. The tree
  // contains the listed file, yet the count is 0 because its hash was not looked up.
  EXPECT_EQ(console_.out, "Scanned objects: 3\nScanned folders: 1\nInfected files: 0\n");
}

}  // namespace
