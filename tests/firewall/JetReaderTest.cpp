// The Jet reader on the fixture files and on text as Jet stores it.
#include "firewall/jet/JetDatabase.h"

#include <gtest/gtest.h>

#include "firewall/JetFixtures.h"
#include "firewall/jet/JetErrors.h"
#include "firewall/jet/JetText.h"

namespace {

using jet_testing::ReadFixture;

// Keeps what an open database stands on together with it. Members are destroyed last first, so the
// database goes before its source and the source before the bytes; keep this order. The source
// sits behind a pointer so that its address stays the same when the struct is moved.
struct Opened {
  std::vector<uint8_t> bytes;
  std::unique_ptr<jet::MemorySource> source;
  std::unique_ptr<jet::JetDatabase> database;
};

// On failure the expectation is recorded and database stays null, so callers must assert it before
// use.
Opened Open(std::string_view fixture) {
  Opened opened;
  opened.bytes = ReadFixture(fixture);
  opened.source = std::make_unique<jet::MemorySource>(opened.bytes);
  auto database = jet::JetDatabase::Open(*opened.source);
  EXPECT_TRUE(database) << fixture << ": " << database.error().text;
  if (database) opened.database = std::move(*database);
  return opened;
}

// Every row of a table, each value as text ("NULL" for NULL, numbers in decimal).
std::vector<std::vector<std::string>> Rows(jet::JetDatabase& database, std::string_view name) {
  std::vector<std::vector<std::string>> rows;
  auto table = database.OpenTable(name);
  EXPECT_TRUE(table);
  // A function that returns a value can't use gtest's ASSERT macros, so the failure is recorded
  // above and the empty list returned here.
  if (!table) return rows;
  auto scanned = database.ForEachRow(*table, [&](const jet::RowView& row) {
    std::vector<std::string> fields;
    for (size_t c = 0; c < table->columns.size(); ++c) {
      auto value = database.ValueOf(table->columns[c], row.cells[c]);
      EXPECT_TRUE(value);
      using Kind = jet::Value::Kind;
      switch (value->kind) {
        case Kind::Null: fields.push_back("NULL"); break;
        case Kind::Text: fields.push_back(value->text); break;
        case Kind::Real:
        // std::to_string writes six decimals, which is why the tests expect texts such as
        // 27293.000000.
        case Kind::Date: fields.push_back(std::to_string(value->real)); break;
        // Binary values are shown by their size only.
        case Kind::Bytes: fields.push_back("bytes:" + std::to_string(value->bytes.size())); break;
        // Booleans, whole numbers and money all come from the integer field. Money counts
        // ten-thousandths, so 3.5 is shown as 35000.
        default: fields.push_back(std::to_string(value->integer)); break;
      }
    }
    rows.push_back(fields);
    return true;
  });
  EXPECT_TRUE(scanned);
  return rows;
}

TEST(JetReaderTest, HeadersGiveFormatAndPageSize) {
  struct Case {
    const char* fixture;
    jet::Version version;
    uint32_t pageSize;
  } const cases[] = {
      {"jackcess-testV1997.mdb", jet::Version::Jet3, 2048},
      {"rules-basic.mdb", jet::Version::Jet4, 4096},
      {"rules-v2003.mdb", jet::Version::Jet4, 4096},
  };
  for (const Case& c : cases) {
    Opened opened = Open(c.fixture);
    ASSERT_TRUE(opened.database);
    EXPECT_EQ(opened.database->Header().version, c.version) << c.fixture;
    EXPECT_EQ(opened.database->Header().pageSize, c.pageSize) << c.fixture;
    // The code page is 1252 in all three files, whichever Jet version they have.
    EXPECT_EQ(opened.database->Header().codePage, 1252) << c.fixture;
  }
}

TEST(JetReaderTest, RowsOfEveryColumnKind) {
  Opened jet3 = Open("jackcess-testV1997.mdb");
  ASSERT_TRUE(jet3.database);
  const auto rows = Rows(*jet3.database, "Table1");
  ASSERT_EQ(rows.size(), 2u);
  // Text, Text, Byte, Integer, Long, Double, DateTime, Currency (ten-thousandths), Boolean.
  EXPECT_EQ(rows[1], (std::vector<std::string>{"abcdefg", "hijklmnop", "2", "222", "333333333", "444.555000",
                                               "27293.000000", "35000", "1"}));
  // A false Boolean must come out as 0, not as NULL.
  EXPECT_EQ(rows[0][8], "0");

  Opened rules = Open("rules-basic.mdb");
  ASSERT_TRUE(rules.database);
  const auto ruleRows = Rows(*rules.database, "porttable3");  // names ignore ASCII case
  ASSERT_EQ(ruleRows.size(), 9u);
  EXPECT_EQ(ruleRows[0], (std::vector<std::string>{"1", "260EC047", "row 1"}));
  // Row 5 holds an empty text and row 8 below holds NULL; the reader must keep the two apart.
  EXPECT_EQ(ruleRows[4], (std::vector<std::string>{"5", "", "row 5"}));
  EXPECT_EQ(ruleRows[5], (std::vector<std::string>{"6", "中文规则", "row 6"}));
  EXPECT_EQ(ruleRows[7], (std::vector<std::string>{"8", "NULL", "row 8"}));
}

TEST(JetReaderTest, DeletedRowsAreSkippedAndMovedRowsStayInTheirPlace) {
  for (const char* fixture : {"jackcess-delTestV1997.mdb", "jackcess-delTestV2000.mdb"}) {
    Opened opened = Open(fixture);
    ASSERT_TRUE(opened.database);
    // The same two rows must remain in both formats, in their stored order.
    EXPECT_EQ(Rows(*opened.database, "Table"), (std::vector<std::vector<std::string>>{{"z", "y"}, {"v", "u"}}))
        << fixture;
  }
  for (const char* fixture : {"jackcess-overflowTestV1997.mdb", "jackcess-overflowTestV2000.mdb"}) {
    Opened opened = Open(fixture);
    ASSERT_TRUE(opened.database);
    const auto rows = Rows(*opened.database, "Table1");
    ASSERT_EQ(rows.size(), 7u) << fixture;
    // Each row names itself in one of its columns; moved rows (3 and 5 in the Jet 4
    // file) come where their pointers stand.
    for (size_t i = 0; i < rows.size(); ++i) {
      // Rows are numbered from 1 in their texts, so index 0 looks for "row1col".
      const std::string name = "row" + std::to_string(i + 1) + "col";
      bool named = false;
      // rfind with position 0 only tests the start of the field. The "col" ending keeps row 1 from
      // matching a text that begins with "row10".
      for (const std::string& field : rows[i]) named = named || field.rfind(name, 0) == 0;
      EXPECT_TRUE(named) << fixture << " row " << i + 1;
    }
  }
}

TEST(JetReaderTest, CatalogueListsTablesAndMissingOnesAreReported) {
  Opened opened = Open("jackcess-testV1997.mdb");
  ASSERT_TRUE(opened.database);
  std::vector<std::string> user;
  bool sawCatalog = false;
  for (const jet::CatalogEntry& entry : opened.database->Tables()) {
    if (!entry.IsSystem()) user.push_back(entry.name);
    // Tables() has to list the system tables too; leaving them out is up to the caller, through
    // IsSystem().
    sawCatalog = sawCatalog || entry.name == "MSysObjects";
  }
  EXPECT_EQ(user, (std::vector<std::string>{"Table1", "Table2", "Table3", "Table4"}));
  EXPECT_TRUE(sawCatalog);
  auto missing = opened.database->OpenTable("PortTable3");
  ASSERT_FALSE(missing);
  // A table that isn't there has its own error number, distinct from that of a damaged file.
  EXPECT_EQ(missing.error().number, jet::error::TableNotFound);
  // A definition of many columns, longer than its first page holds in Jet 3.
  auto wide = opened.database->OpenTable("Table2");
  ASSERT_TRUE(wide);
  ASSERT_EQ(wide->columns.size(), 89u);
  // The last column's name shows that the definition was joined and read right to its end.
  EXPECT_EQ(wide->columns.back().name, "column89");
}

// Takes int so that the tests can list plain hex numbers; each must lie in 0 to 255, as only the
// low byte is kept.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

TEST(JetTextTest, Jet4TextIsUtf16OrCompressed) {
  const jet::JetHeader jet4{jet::Version::Jet4, 4096, 1252, 3};
  struct Case {
    // Plain text is 16-bit units, low byte first: 2D 4E is U+4E2D. A leading FF FE marks
    // compressed text, where one byte stands for one character until a 00 switches to two-byte
    // units and the next 00 switches back.
    std::vector<uint8_t> stored;
    // The result is UTF-8. Units D83D and DE00 join to U+1F600, four bytes F0 9F 98 80. D83D
    // followed by an ordinary A becomes U+FFFD, bytes EF BF BD, and the A is kept.
    std::string text;
  } const cases[] = {
      {Bytes({0x41, 0x00, 0x42, 0x00}), "AB"},                            // UCS-2
      {Bytes({0x2D, 0x4E, 0x87, 0x65}), "中文"},                          // UCS-2, CJK
      {Bytes({0xFF, 0xFE, 0x41, 0x42, 0xE9}), "ABé"},                     // compressed: one byte each
      {Bytes({0xFF, 0xFE, 0x41, 0x00, 0x2D, 0x4E, 0x00, 0x42}), "A中B"},  // 00 switches mode and back
      {Bytes({0xFF, 0xFE}), ""},                                          // marker alone
      {Bytes({0xFF, 0xFE, 0x41, 0x00, 0x2D}), "A"},                       // odd byte left over
      {Bytes({0x41, 0x00, 0x42}), "A"},                                   // odd length: last byte dropped
      {Bytes({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},              // surrogate pair
      {Bytes({0x3D, 0xD8, 0x41, 0x00}),
       "\xEF\xBF\xBD"
       "A"},  // lone surrogate
      {Bytes({}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(jet::DecodeText(jet4, c.stored), c.text);
}

TEST(JetTextTest, Jet3TextIsInTheCodePage) {
  const jet::JetHeader western{jet::Version::Jet3, 2048, 1252, 3};
  // In code page 1252, 80 is the euro sign and 9F is Ÿ. 81 has no character there and passes
  // through as U+0081, which is C2 81 in UTF-8.
  EXPECT_EQ(jet::DecodeText(western, Bytes({0x41, 0xE9, 0x80, 0x9F, 0x81})), "Aé€Ÿ\xC2\x81");
  const jet::JetHeader chinese{jet::Version::Jet3, 2048, 936, 3};
  // Code page 936 mixes lengths: D6 D0 and CE C4 are one character each, while 41 stands alone.
  EXPECT_EQ(jet::DecodeText(chinese, Bytes({0xD6, 0xD0, 0xCE, 0xC4, 0x41})), "中文A");
}

}  // namespace

namespace {

// A Jet 3 row longer than 256 bytes: one-byte offsets, and a jump table entry naming
// the first variable column that starts past byte 256.
TEST(JetRowTest, Jet3LongRowsUseTheJumpTable) {
  jet::TableDefinition table;
  // Must agree with the number of columns added below and with the count byte stored near the
  // row's end.
  table.variableColumns = 3;
  for (uint16_t i = 0; i < 3; ++i) {
    jet::Column column;
    column.type = jet::column_type::Text;
    // Number and variable index run alike here only because the table has no fixed columns.
    column.number = i;
    column.varIndex = i;
    table.columns.push_back(column);
  }
  // The row opens with its one-byte column count, so the first value starts at offset 1, not 0.
  std::vector<uint8_t> row = {3};
  for (char fill : {'a', 'b', 'c'}) row.insert(row.end(), 150, static_cast<uint8_t>(fill));
  // Offsets 1, 151, 301, 451 stored from the last backwards, each modulo 256.
  for (size_t offset : {451, 301, 151, 1}) row.push_back(static_cast<uint8_t>(offset & 0xFF));
  row.push_back(2);     // the jump table: column 2 starts past 256
  row.push_back(3);     // variable column count
  row.push_back(0x07);  // null mask: all present
  // The row has 1 + 450 + 4 + 3 = 458 bytes, and 457 / 256 = 1, so exactly one jump entry belongs
  // in it. Changing the fill lengths may change this number.
  ASSERT_EQ((row.size() - 1) / 256, 1u);

  const jet::JetHeader jet3{jet::Version::Jet3, 2048, 1252, 3};
  std::vector<jet::Cell> cells;
  ASSERT_TRUE(jet::SplitRow(jet3, table, row, cells));
  ASSERT_EQ(cells.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(cells[i].present);
    // A start or end that missed its 256 would give a wrong length or the neighbour's letters.
    EXPECT_EQ(jet::DecodeText(jet3, cells[i].bytes), std::string(150, static_cast<char>('a' + i)));
  }
}

}  // namespace
