// Every table of every fixture, as our reader reads it, against Debian's mdb-export.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "firewall/JetFixtures.h"
#include "firewall/engine/RuleStore.h"
#include "firewall/jet/JetDatabase.h"
#include "platform/Platform.h"

namespace {

using jet_testing::FixturePath;
using jet_testing::kFixtureNames;
using jet_testing::ReadFixture;

constexpr char kFieldSeparator = '\x1f';
constexpr char kRowSeparator = '\x1e';

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  size_t read;
  while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
  pclose(pipe);
  return output;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string current;
  for (char ch : text) {
    if (ch == separator) {
      parts.push_back(current);
      current.clear();
    } else {
      current += ch;
    }
  }
  if (!current.empty()) parts.push_back(current);
  return parts;
}

// mdb-export's rows: raw values (no quotes), our separators, no header.
std::vector<std::vector<std::string>> ExportRows(std::string_view file, const std::string& table) {
  const std::string command = "mdb-export -H -Q -d $'\\x1f' -R $'\\x1e' '" + FixturePath(file) + "' '" + table + "'";
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : Split(RunCommand("bash -c \"" + command + "\""), kRowSeparator)) {
    std::vector<std::string> fields;
    std::string current;
    for (char ch : line) {
      if (ch == kFieldSeparator) {
        fields.push_back(current);
        current.clear();
      } else {
        current += ch;
      }
    }
    fields.push_back(current);
    rows.push_back(fields);
  }
  return rows;
}

std::vector<std::string> ExportTables(std::string_view file) {
  return Split(RunCommand("mdb-tables -1 '" + FixturePath(file) + "'"), '\n');
}

// What is compared: texts, memos, whole numbers and booleans exactly; floating and
// money values as numbers. Dates and binary values are decoded only as far as their
// size, which the row split checks.
void ExpectSameCell(const jet::Value& ours, const std::string& theirs, const std::string& where) {
  using Kind = jet::Value::Kind;
  switch (ours.kind) {
    case Kind::Null: EXPECT_EQ(theirs, "") << where; break;
    case Kind::Bool:
    case Kind::Integer: EXPECT_EQ(std::to_string(ours.integer), theirs) << where; break;
    case Kind::Text: EXPECT_EQ(ours.text, theirs) << where; break;
    case Kind::Real:
      EXPECT_NEAR(ours.real, std::strtod(theirs.c_str(), nullptr), std::fabs(ours.real) * 1e-6) << where;
      break;
    case Kind::Money: EXPECT_NEAR(ours.integer / 10000.0, std::strtod(theirs.c_str(), nullptr), 1e-4) << where; break;
    case Kind::Date:
    case Kind::Bytes: break;
  }
}

// mdb-export lists a row that was moved to another page (its slot holds a pointer) where
// its data now lies; we list it where its pointer stands, as the engine does, so that
// table's rows are compared without their order (JetReaderTest checks that order).
constexpr std::string_view kFixtureWithMovedRows = "jackcess-overflowTestV2000.mdb";

std::vector<std::string> Rendered(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    std::string line;
    for (const auto& field : row) line += field + kFieldSeparator;
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(MdbExportCompareTest, EveryTableOfEveryFixtureMatches) {
  ASSERT_EQ(std::system("command -v mdb-export >/dev/null"), 0) << "mdb-export is missing (scripts/install-deps.sh)";
  for (std::string_view file : kFixtureNames) {
    SCOPED_TRACE(std::string(file));
    const std::vector<uint8_t> bytes = ReadFixture(file);
    jet::MemorySource source(bytes);
    auto database = jet::JetDatabase::Open(source);
    ASSERT_TRUE(database) << database.error().text;

    std::vector<std::string> ourTables;
    for (const jet::CatalogEntry& entry : (*database)->Tables()) {
      if (!entry.IsSystem()) ourTables.push_back(entry.name);
    }
    ASSERT_EQ(ourTables, ExportTables(file));

    for (const std::string& name : ourTables) {
      SCOPED_TRACE(name);
      auto table = (*database)->OpenTable(name);
      ASSERT_TRUE(table) << table.error().text;
      auto expected = ExportRows(file, name);
      if (file == kFixtureWithMovedRows) {
        std::vector<std::vector<std::string>> ours;
        auto scanned = (*database)->ForEachRow(*table, [&](const jet::RowView& row) {
          std::vector<std::string> fields;
          for (size_t c = 0; c < table->columns.size(); ++c) {
            auto text = (*database)->TextOf(table->columns[c], row.cells[c]);
            fields.push_back(text && *text ? **text : std::string());
          }
          ours.push_back(fields);
          return true;
        });
        ASSERT_TRUE(scanned);
        EXPECT_EQ(Rendered(ours), Rendered(expected));
        continue;
      }
      size_t index = 0;
      auto scanned = (*database)->ForEachRow(*table, [&](const jet::RowView& row) {
        if (index >= expected.size()) {
          ++index;
          return true;
        }
        const auto& theirs = expected[index];
        EXPECT_EQ(theirs.size(), table->columns.size());
        for (size_t c = 0; c < table->columns.size() && c < theirs.size(); ++c) {
          auto value = (*database)->ValueOf(table->columns[c], row.cells[c]);
          EXPECT_TRUE(value) << value.error().text;
          if (value) ExpectSameCell(*value, theirs[c], "row " + std::to_string(index) + " " + table->columns[c].name);
        }
        ++index;
        return true;
      });
      ASSERT_TRUE(scanned) << scanned.error().text;
      EXPECT_EQ(index, expected.size());
    }
  }
}

// The rule list of every fixture that has the rule table and column: mdb-export's fldPort
// column, line for line (mdb-export shows NULL and the empty text alike).
TEST(MdbExportCompareTest, RuleListsMatchTheExportedColumn) {
  auto platform = platform::CreateNativePlatform();
  size_t compared = 0;
  for (std::string_view file : kFixtureNames) {
    SCOPED_TRACE(std::string(file));
    const auto list = firewall::ListPortRules(platform->files(), FixturePath(file));
    const std::string header =
        RunCommand("mdb-export -d , '" + FixturePath(file) + "' PortTable3 2>/dev/null | head -1");
    if (header != "ID,fldPort,fldNote\n") {
      EXPECT_TRUE(list.error);
      continue;
    }
    ASSERT_FALSE(list.error) << list.error->BoxText();
    const auto expected = ExportRows(file, "PortTable3");
    ASSERT_EQ(list.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list.values[i].value_or(""), expected[i][1]) << i;
    ++compared;
  }
  EXPECT_EQ(compared, 3u);  // rules-basic, rules-empty, rules-v2003
}

}  // namespace
