// Captions read as numbers, the two rounding rules and the shortest decimal form.
#include "base/Number.h"

#include <gtest/gtest.h>

namespace {

// Tables of literals drive three kinds of helper: reading a number from the front of a text,
// rounding to a given number of decimals under two tie rules, and writing a double as short text.
// Incrementing a caption is checked beside the reader, since a text without a number counts as 0
// there too. Each loop adds the input to the failure message, which is how a failing row is found.
TEST(ReadNumber, ReadsTheLeadingNumberAsValDoes) {
  // Blanks between digits are skipped, so " 1 2 " reads as 12. A hex literal of up to 16 bits is
  // signed: &HFFFF is -1, but &H10000 is 65536.
  const std::pair<const char*, double> cases[] = {
      {"", 0},      {"N/A", 0},         {"12", 12},    {" 1 2 ", 12}, {"12abc", 12},  {"-3", -3},   {"+4", 4},
      {"2.5", 2.5}, {".5", 0.5},        {"1e3", 1000}, {"1D2", 100},  {"1e", 1},      {"&H10", 16}, {"&HFFFF", -1},
      {"&O17", 15}, {"&H10000", 65536}, {"扫描", 0},   {"3扫描", 3},  {"1.2.3", 1.2}, {"--1", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(base::ReadNumber(text), value) << text;
}

TEST(IncrementCaption, CountsFromWhateverTheCaptionHolds) {
  EXPECT_EQ(base::IncrementCaption("0"), "1");
  EXPECT_EQ(base::IncrementCaption(""), "1");
  EXPECT_EQ(base::IncrementCaption("N/A"), "1");
  EXPECT_EQ(base::IncrementCaption("41"), "42");
  EXPECT_EQ(base::IncrementCaption("99999"), "100000");
}

TEST(Rounding, HalvesUpAndHalvesToEven) {
  struct Case {
    double value;
    int digits;
    double up;
    double even;
  };
  // 12.345 at two digits scales to 1234.5, giving 12.35 up and 12.34 to even. 2.675 scales to
  // 267.5, and both rules pick 268.
  const Case cases[] = {
      {0.5, 0, 1, 0},
      {1.5, 0, 2, 2},
      {2.5, 0, 3, 2},
      {-2.5, 0, -3, -2},
      {2.4, 0, 2, 2},
      {2.6, 0, 3, 3},
      {0.125, 2, 0.13, 0.12},
      {12.345, 2, 12.35, 12.34},
      {2.675, 2, 2.68, 2.68},
      {1023.0 / 1024, 2, 1, 1},
      {5.0 / 1024, 2, 0, 0},
      {10.0 / 1024, 2, 0.01, 0.01},
      // Large whole numbers and near-halves stay what they are.
      {5242880, 2, 5242880, 5242880},
      {5242880.004, 2, 5242880, 5242880},
      {4503599627370.5, 0, 4503599627371, 4503599627370},
      {1e15 + 0.5, 0, 1e15 + 1, 1e15},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(base::RoundHalfUp(c.value, c.digits), c.up) << c.value;
    EXPECT_DOUBLE_EQ(base::RoundHalfEven(c.value, c.digits), c.even) << c.value;
  }
}

TEST(ShortestDecimal, WritesNoTrailingZeros) {
  const std::pair<double, const char*> cases[] = {
      {12.5, "12.5"}, {3, "3"},    {0.01, "0.01"},       {-7.25, "-7.25"},
      {0, "0"},       {-0.0, "0"}, {1234567, "1234567"}, {1e20, "1E+20"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(base::ShortestDecimal(value), text) << value;
}

}  // namespace
