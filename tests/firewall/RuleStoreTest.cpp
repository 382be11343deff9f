// trustApl's lookups and the rule list over real files, through the native platform.
#include "firewall/engine/RuleStore.h"

#include <gtest/gtest.h>

#include <memory>

#include "firewall/JetFixtures.h"
#include "platform/Platform.h"
#include "support/TempFolder.h"

namespace {

using firewall::FindPortRule;
using firewall::ListPortRules;
using jet_testing::ReadFixture;
using testing_support::TempFolder;

// gtest builds a new fixture object for each test, so tests share neither folder nor platform.
class RuleStoreTest : public ::testing::Test {
 protected:
  // Writing under a name already in use replaces that file. EveryLookupReadsTheFileAnew depends on
  // this to swap the database behind an unchanged path.
  std::string Install(const std::string& fixture, const std::string& name = "Datnet.mdb") {
    folder_.Write(name, ReadFixture(fixture));
    return folder_ / name;
  }
  platform::Files& Files() { return platform_->files(); }

  std::unique_ptr<platform::Platform> platform_ = platform::CreateNativePlatform();
  TempFolder folder_;
};

TEST_F(RuleStoreTest, LookupsFollowTheEnginesEquality) {
  const std::string path = Install("rules-basic.mdb");
  struct Case {
    const char* key;
    bool found;
  } const cases[] = {
      {"260EC047", true},       // first row
      {"260ec047", true},       // ASCII letters in any case
      {"  65459D3C  ", true},   // the key is trimmed
      {"ABCDEF12", true},       // two rows, found as one
      {"", true},               // an empty value is stored
      {"   ", true},            // trims to the empty key
      {"中文规则", true},       // Chinese text from compressed-off Unicode
      {"17FFF7AB", true},       // stored in lower case
      {"1234ABCD", false},      // stored with its spaces: only the key is trimmed
      {"  1234ABCD  ", false},  // trimmed too, so it misses the stored spaces as well
      {"260EC04", false},       // a prefix is no match
      {"260EC0477", false},     // nor a longer text
      {"00000000", false},
  };
  for (const Case& c : cases) {
    const auto lookup = FindPortRule(Files(), path, c.key);
    // The message is built only when the expectation fails, which is just when there is an error
    // to read.
    EXPECT_FALSE(lookup.error) << c.key << ": " << lookup.error->BoxText();
    // The quotes make blanks around the key visible in a failure message.
    EXPECT_EQ(lookup.found, c.found) << "key '" << c.key << "'";
  }
}

TEST_F(RuleStoreTest, ListGivesEveryValueInRowOrderWithNullAsNone) {
  using Values = std::vector<std::optional<std::string>>;
  struct Case {
    const char* fixture;
    // NULL is std::nullopt and an empty text is "". Doubles, letter case and surrounding spaces
    // come back as stored, since the list, unlike the lookup, compares nothing.
    Values values;
  } const cases[] = {
      {"rules-basic.mdb",
       {"260EC047", "65459D3C", "ABCDEF12", "ABCDEF12", "", "中文规则", "17fff7ab", std::nullopt, "  1234ABCD  "}},
      {"rules-v2003.mdb", {"260EC047", "65459D3C", "ABCDEF12"}},
      {"rules-empty.mdb", {}},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same Datnet.mdb, so its list has to be read before the next one is
    // installed.
    const auto list = ListPortRules(Files(), Install(c.fixture));
    EXPECT_FALSE(list.error) << c.fixture;
    EXPECT_EQ(list.values, c.values) << c.fixture;
  }
}

TEST_F(RuleStoreTest, FailuresGiveTheBoxTextAndNoMatch) {
  // Nothing in this test may write Datnet.mdb, so the other files are all installed under names of
  // their own.
  const std::string missing = folder_ / "Datnet.mdb";
  const std::string wrongTable = Install("rules-wrongtable.mdb", "wrongtable.mdb");
  const std::string noColumn = Install("rules-nocolumn.mdb", "nocolumn.mdb");
  const std::string notJet = folder_ / "text.mdb";
  // 5000 bytes are more than a whole 4096-byte page, so the file is not refused merely for being
  // shorter than one.
  folder_.Write("text.mdb", std::string(5000, 'x'));
  const std::string empty = folder_ / "empty.mdb";
  folder_.Write("empty.mdb", std::string());
  std::vector<uint8_t> cut = ReadFixture("rules-basic.mdb");
  // The header at the start survives, but pages that the file refers to are gone.
  cut.resize(cut.size() / 2);
  folder_.Write("cut.mdb", cut);
  const std::string truncated = folder_ / "cut.mdb";
  // A folder whose name looks like a database must be reported as a file not found.
  std::filesystem::create_directory(folder_ / "folder.mdb");
  const std::string folderPath = folder_ / "folder.mdb";
  const std::string missingFolder = (std::filesystem::path(folder_ / "nowhere") / "Datnet.mdb").string();

  struct Case {
    std::string path;
    // The box text is the message with the error number put straight after its full stop, without
    // a space.
    std::string box;
  } const cases[] = {
      {missing, "Could not find file '" + missing + "'.3024"},
      {missingFolder, "Could not find file '" + missingFolder + "'.3024"},
      {folderPath, "Could not find file '" + folderPath + "'.3024"},
      {wrongTable, "Could not find table 'PortTable3'.3078"},
      {noColumn, "Item not found in this collection.3265"},
      {notJet, "Unrecognized database format '" + notJet + "'.3343"},
      {empty, "Unrecognized database format '" + empty + "'.3343"},
      {truncated, "Unrecognized database format '" + truncated + "'.3343"},
  };
  for (const Case& c : cases) {
    const auto lookup = FindPortRule(Files(), c.path, "260EC047");
    EXPECT_FALSE(lookup.found) << c.path;
    // ASSERT rather than EXPECT, because the next check reads through the error and must not run
    // without one.
    ASSERT_TRUE(lookup.error) << c.path;
    EXPECT_EQ(lookup.error->BoxText(), c.box);
    const auto list = ListPortRules(Files(), c.path);
    ASSERT_TRUE(list.error) << c.path;
    EXPECT_EQ(list.error->BoxText(), c.box);
    // A failed listing must not hand out the values it had read so far.
    EXPECT_TRUE(list.values.empty());
  }
}

TEST_F(RuleStoreTest, EveryLookupReadsTheFileAnew) {
  const std::string path = Install("rules-v2003.mdb");
  EXPECT_TRUE(FindPortRule(Files(), path, "65459D3C").found);
  // Same path, other content: a result kept from the first lookup would still find the key and
  // hide the missing table.
  Install("rules-wrongtable.mdb");
  const auto afterSwap = FindPortRule(Files(), path, "65459D3C");
  EXPECT_FALSE(afterSwap.found);
  ASSERT_TRUE(afterSwap.error);
  EXPECT_EQ(afterSwap.error->number, 3078);
  Install("rules-basic.mdb");
  // This key is in rules-basic only, so finding it proves that the third file was read, not the
  // first.
  EXPECT_TRUE(FindPortRule(Files(), path, "中文规则").found);
}

TEST_F(RuleStoreTest, DefaultPathIsTheApplicationFoldersDatnet) {
  // Sets the folder explicitly, so the result doesn't depend on where the test program lies.
  platform_->system().SetApplicationFolder(folder_.Path());
  EXPECT_EQ(firewall::DefaultRuleDatabasePath(Files(), platform_->system()), folder_ / "Datnet.mdb");
}

}  // namespace
