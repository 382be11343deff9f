// kestrix-cli rules: the rule database's values and lookups, output and exit codes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "CliFixture.h"
#include "cli/Cli.h"
#include "support/TempFolder.h"

namespace {

// Runs the rules commands on database files copied byte for byte from the fixtures into the test's
// folder. A command reads Datnet.mdb there unless --rules names another file, so the tests write
// the database first, except where its absence is the point.
std::vector<uint8_t> Fixture(const std::string& name) {
  // Binary mode keeps the bytes as they are on Windows too. A fixture that does not open gives an
  // empty vector, not an error.
  std::ifstream in(std::string(KESTRIX_MDB_FIXTURES "/") + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RulesCliTest : public cli::testing::CliFixture {};

TEST_F(RulesCliTest, ListPrintsEveryValueOfTheApplicationFoldersDatabase) {
  folder_.Write("Datnet.mdb", Fixture("rules-basic.mdb"));
  EXPECT_EQ(Run({"rules", "list"}), 0) << console_.err;
  // Duplicates, empty values and outer spaces are printed as stored: ABCDEF12 comes twice and an
  // empty value is an empty line.
  EXPECT_EQ(console_.out, "260EC047\n65459D3C\nABCDEF12\nABCDEF12\n\n中文规则\n17fff7ab\n\n  1234ABCD  \n");
  folder_.Write("other.mdb", Fixture("rules-v2003.mdb"));
  EXPECT_EQ(Run({"rules", "list", "--rules", folder_ / "other.mdb"}), 0) << console_.err;
  EXPECT_EQ(console_.out, "260EC047\n65459D3C\nABCDEF12\n");
}

TEST_F(RulesCliTest, HasAnswersEachKeyAndExitsByWhetherAllWereFound) {
  folder_.Write("Datnet.mdb", Fixture("rules-basic.mdb"));
  // Letter case and outer spaces do not matter to the lookup, but each key is echoed as it was
  // typed.
  EXPECT_EQ(Run({"rules", "has", "260ec047", " ABCDEF12 "}), 0) << console_.err;
  EXPECT_EQ(console_.out, "260ec047\tyes\n ABCDEF12 \tyes\n");
  EXPECT_EQ(Run({"rules", "has", "260EC047", "DEADBEEF"}), 1);
  EXPECT_EQ(console_.out, "260EC047\tyes\nDEADBEEF\tno\n");
}

TEST_F(RulesCliTest, ErrorsExitTwoWithTheBoxText) {
  const std::string missing = folder_ / "Datnet.mdb";
  EXPECT_EQ(Run({"rules", "has", "260EC047"}), 2);
  EXPECT_EQ(console_.err, "Could not find file '" + missing + "'.3024\n");
  EXPECT_EQ(console_.out, "");
  folder_.Write("Datnet.mdb", Fixture("rules-wrongtable.mdb"));
  EXPECT_EQ(Run({"rules", "list"}), 2);
  EXPECT_EQ(console_.err, "Could not find table 'PortTable3'.3078\n");
  // From here on the command line itself is wrong: no key, no path after --rules, an unknown
  // subcommand.
  EXPECT_EQ(Run({"rules", "has"}), 2);
  EXPECT_EQ(Run({"rules", "list", "--rules"}), 2);
  EXPECT_EQ(Run({"rules", "drop"}), 2);
}

}  // namespace
