// The Jet fixture files of tests/fixtures/mdb, read into memory.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace jet_testing {

// The count is part of the type and must grow with the list. MdbExportCompareTest walks all of
// these names and expects three of them to hold a comparable rule table, so a new fixture may
// change that number too.
inline constexpr std::array<std::string_view, 10> kFixtureNames = {"jackcess-delTestV1997.mdb",
                                                                   "jackcess-delTestV2000.mdb",
                                                                   "jackcess-overflowTestV1997.mdb",
                                                                   "jackcess-overflowTestV2000.mdb",
                                                                   "jackcess-testV1997.mdb",
                                                                   "rules-basic.mdb",
                                                                   "rules-empty.mdb",
                                                                   "rules-nocolumn.mdb",
                                                                   "rules-v2003.mdb",
                                                                   "rules-wrongtable.mdb"};

// The compiler joins the macro and the slash, so the macro must be a string literal.
inline std::string FixturePath(std::string_view name) {
  return std::string(KESTRIX_MDB_FIXTURES "/") + std::string(name);
}

// A file that can't be opened gives an empty vector and no error; the caller notices only when the
// content fails to parse.
inline std::vector<uint8_t> ReadFixture(std::string_view name) {
  // Binary mode keeps Windows from translating line ends, which would shift the page offsets.
  std::ifstream in(FixturePath(name), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace jet_testing
