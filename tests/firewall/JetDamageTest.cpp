// Damaged and hostile files: every one is an error or a scan that ends, never a crash,
// a loop or memory beyond the file's size (the sanitizers watch the reads).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "firewall/JetFixtures.h"
#include "firewall/jet/JetDatabase.h"
#include "firewall/jet/JetErrors.h"

namespace {

using jet_testing::ReadFixture;

// Page n of the Jet 4 file starts at n * kPage. The offsets used below fit that layout only; Jet 3
// fixtures have 2048-byte pages.
constexpr size_t kPage = 4096;

// Stores the low byte first, so 0x1FFF becomes FF 1F. There is no bounds check: offset + 1 must
// lie inside the buffer.
void Put16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  bytes[offset] = value & 0xFF;
  bytes[offset + 1] = value >> 8;
}
// Low byte first as well: 0x00FFFFFF is stored as FF FF FF 00.
void Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = (value >> (8 * i)) & 0xFF;
}

// Where PortTable3 of rules-basic.mdb keeps its definition and its first row page.
struct Layout {
  // Both numbers stay 0 when the table or its row page isn't found. Page 0 holds the file header,
  // so 0 can't be a real answer.
  uint32_t definition = 0;
  uint32_t dataPage = 0;
};

// The reader itself finds the pages, so this must run on the intact bytes, before a test damages
// them.
Layout FindLayout(const std::vector<uint8_t>& bytes) {
  jet::MemorySource source(bytes);
  auto database = jet::JetDatabase::Open(source);
  Layout layout;
  if (!database) return layout;
  auto table = (*database)->OpenTable("PortTable3");
  if (!table) return layout;
  layout.definition = table->page;
  for (uint32_t page : table->dataPages) {
    const size_t at = size_t{page} * kPage;
    // Type byte 0x01 marks a row page, and the number at offset 4 names the owning definition.
    // Only its lowest byte is compared: definition 0x130 would be matched on 0x30.
    if (bytes[at] == 0x01 && bytes[at + 4] == (layout.definition & 0xFF)) {
      layout.dataPage = page;
      break;
    }
  }
  return layout;
}

// Opens the file and reads every fldPort value; the first error's number, or 0.
int ReadAll(const std::vector<uint8_t>& bytes) {
  jet::MemorySource source(bytes);
  auto database = jet::JetDatabase::Open(source);
  if (!database) return database.error().number;
  auto table = (*database)->OpenTable("PortTable3");
  if (!table) return table.error().number;
  // Set inside the callback, because an error in a single value is not an error of the scan and
  // would otherwise be lost.
  int failure = 0;
  auto scanned = (*database)->ForEachRow(*table, [&](const jet::RowView& row) {
    for (size_t c = 0; c < table->columns.size(); ++c) {
      auto value = (*database)->ValueOf(table->columns[c], row.cells[c]);
      if (!value) {
        failure = value.error().number;
        // Returning false stops the scan at the first bad value, so a later error can't replace
        // this number.
        return false;
      }
    }
    return true;
  });
  // The scan's own error comes first; a value's error is returned only when ForEachRow itself
  // succeeded.
  if (!scanned) return scanned.error().number;
  return failure;
}

TEST(JetDamageTest, DamagedFilesAreUnrecognizedFormat) {
  const std::vector<uint8_t> original = ReadFixture("rules-basic.mdb");
  const Layout layout = FindLayout(original);
  // With a page number of 0, the damage below would land in the file header and the cases would
  // pass for the wrong reason.
  ASSERT_NE(layout.definition, 0u);
  ASSERT_NE(layout.dataPage, 0u);
  // The undamaged file has to read without error, or a case's error would say nothing about its
  // damage.
  ASSERT_EQ(ReadAll(original), 0);
  const size_t def = size_t{layout.definition} * kPage;
  const size_t data = size_t{layout.dataPage} * kPage;

  struct Case {
    const char* what;
    // Some of these lambdas refer to def, data and layout, so those must stay alive and unchanged
    // until the loop below has run.
    std::function<void(std::vector<uint8_t>&)> damage;
  } const cases[] = {
      {"empty", [](auto& b) { b.clear(); }},
      {"header only", [](auto& b) { b.resize(100); }},
      {"two pages", [](auto& b) { b.resize(2 * kPage); }},
      {"cut inside the table", [&](auto& b) { b.resize(def + 10); }},
      {"cut before the rows", [&](auto& b) { b.resize(data); }},
      {"not the signature", [](auto& b) { b[4] = 'X'; }},
      {"unknown version", [](auto& b) { Put32(b, 0x14, 9); }},
      {"encrypted", [](auto& b) { b[0x3E] ^= 0x01; }},
      {"definition continues into itself", [&](auto& b) { Put32(b, def + 4, layout.definition); }},
      {"definition continues into the catalogue's, which loops back",
       [&](auto& b) {
         // The loop needs both links: the table's page names page 2, and page 2 names the table's
         // page back. A check that only looks for a page naming itself would not end this one.
         Put32(b, def + 4, 2);
         Put32(b, 2 * kPage + 4, layout.definition);
       }},
      {"definition continues beyond the file", [&](auto& b) { Put32(b, def + 4, 0x00FFFFFF); }},
      {"definition continues into a row page", [&](auto& b) { Put32(b, def + 4, layout.dataPage); }},
      {"65535 columns", [&](auto& b) { Put16(b, def + 45, 0xFFFF); }},
      {"absurd index count", [&](auto& b) { Put32(b, def + 51, 0x7FFFFFFF); }},
      {"usage map beyond the file", [&](auto& b) { Put32(b, def + 55, 0xFFFFFF00); }},
      {"usage map on the definition page", [&](auto& b) { Put32(b, def + 55, layout.definition << 8); }},
      {"65535 row slots", [&](auto& b) { Put16(b, data + 0x0C, 0xFFFF); }},
      {"row starting beyond the page", [&](auto& b) { Put16(b, data + 0x0E, 0x1FFF); }},
      {"row starting inside the slot table", [&](auto& b) { Put16(b, data + 0x0E, 0x0010); }},
      {"deleted row starting beyond the page, where the next row ends",
       [&](auto& b) { Put16(b, data + 0x0E, 0x8000 | 0x1FFF); }},
      {"row pointing to a row beyond the file",
       [&](auto& b) {
         // The first row's entry in the slot table. It is used below as a plain offset into the
         // page, so the fixture's first row must carry no flag bits.
         const uint16_t start = b[data + 0x0E] | b[data + 0x0F] << 8;
         // Bit 0x4000 marks the row as moved, so the bytes at its start are then read as a
         // pointer.
         Put16(b, data + 0x0E, start | 0x4000);
         // The pointer keeps the page number in its upper three bytes and the row number in the
         // lowest: 0xFFFFFF00 is row 0 of page 0xFFFFFF.
         Put32(b, data + start, 0xFFFFFF00);
       }},
      {"row with 65535 variable columns",
       [&](auto& b) {
         const size_t end = data + kPage;  // the first row ends at the end of its page
         Put16(b, end - 1 - 1, 0xFFFF);    // the count just before the one-byte null mask
       }},
      {"row's variable offsets out of order",
       [&](auto& b) {
         const size_t end = data + kPage;
         // Back from the row's end come one byte of null mask, two bytes of variable column count,
         // then the offset overwritten here. 4095 lies past any offset that a row inside a
         // 4096-byte page can have.
         Put16(b, end - 1 - 2 - 2, 0x0FFF);
       }},
  };
  for (const Case& c : cases) {
    // Each case starts from a new copy, so damage never adds up from one case to the next.
    std::vector<uint8_t> bytes = original;
    c.damage(bytes);
    EXPECT_EQ(ReadAll(bytes), jet::error::UnrecognizedFormat) << c.what;
  }
}

// The inputs the fuzzer once found harmful, replayed.
TEST(JetDamageTest, FuzzFindingsEnd) {
  size_t replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KESTRIX_JET_FUZZ_REGRESSION)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    jet::MemorySource source(bytes);
    auto database = jet::JetDatabase::Open(source);
    // An input that is refused at once also counts as ended; no particular result is asked of any
    // of them.
    if (database) {
      for (const jet::CatalogEntry& table : (*database)->Tables()) {
        auto definition = (*database)->OpenTable(table.name);
        // The callback keeps returning true so that the scan goes through all rows, and the result
        // is dropped because an error is as good an end as success.
        if (definition) (void)(*database)->ForEachRow(*definition, [](const jet::RowView&) { return true; });
      }
    }
    ++replayed;
  }
  // An empty folder would otherwise let the test pass without replaying anything.
  EXPECT_GT(replayed, 0u);
}

// A moved row whose pointer names itself is read once as whatever it holds, not followed for ever.
TEST(JetDamageTest, MovedRowPointingAtItselfEnds) {
  std::vector<uint8_t> bytes = ReadFixture("rules-basic.mdb");
  const Layout layout = FindLayout(bytes);
  const size_t data = size_t{layout.dataPage} * kPage;
  const uint16_t start = bytes[data + 0x0E] | bytes[data + 0x0F] << 8;
  Put16(bytes, data + 0x0E, start | 0x4000);
  // Row 0 of the same page is the very slot that was just marked as moved. For page 0x30 the
  // pointer is 0x3000.
  Put32(bytes, data + start, layout.dataPage << 8);
  const int result = ReadAll(bytes);
  // The pointer has overwritten the row's first four bytes, so what is read there may or may not
  // still split into columns; both ends are accepted.
  EXPECT_TRUE(result == 0 || result == jet::error::UnrecognizedFormat) << result;
}

// Every single byte changed in turn over the header and the table's pages: each read ends.
TEST(JetDamageTest, AnyChangedByteEndsTheRead) {
  const std::vector<uint8_t> original = ReadFixture("rules-basic.mdb");
  const Layout layout = FindLayout(original);
  size_t ended = 0;
  // The header, the catalogue's definition, the table's definition and its first row page. The
  // factor 4 in the last check counts these.
  for (size_t page : {size_t{0}, size_t{2}, size_t{layout.definition}, size_t{layout.dataPage}}) {
    // Steps of 7 reach offsets 0, 7 and so on up to 4095, which is 586 places on each page.
    for (size_t offset = 0; offset < kPage; offset += 7) {
      std::vector<uint8_t> bytes = original;
      // XOR with a value other than zero changes the byte whatever it held before.
      bytes[page * kPage + offset] ^= 0xA5;
      (void)ReadAll(bytes);
      // Getting here is the real check: the read came back, with or without an error.
      ++ended;
    }
  }
  // The division rounds up: (4096 + 6) / 7 = 586 offsets a page, 2344 reads in all.
  EXPECT_EQ(ended, 4 * ((kPage + 6) / 7));
}

}  // namespace
