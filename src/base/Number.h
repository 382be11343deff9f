// Numbers as the program's texts use them: captions read as numbers, the two
// rounding rules, and the shortest decimal form.
#pragma once

#include <string>
#include <string_view>

namespace base {

/// Reads the leading number of a text as the runtime's Val does: blanks, tabs and
/// line breaks anywhere are skipped; an optional sign; decimal digits with one point
/// and an exponent (E or D), or &H hexadecimal and &O octal whole numbers. Reading
/// stops at the first character that does not fit; a text with no number is 0.
double ReadNumber(std::string_view text);

/// A counter kept in a caption: the caption read as a number (0 when it is not
/// one), plus `step`, written back as a plain decimal number.
std::string IncrementCaption(std::string_view caption, long long step = 1);

/// Rounds to `digits` decimal places with halves going away from zero ("halves up").
double RoundHalfUp(double value, int digits = 0);

/// Rounds to `digits` decimal places with halves going to the even neighbour.
double RoundHalfEven(double value, int digits = 0);

/// The shortest decimal form of a number with up to 15 significant digits and no
/// trailing zeros: 12.5, 3, 0.01, -7.25.
std::string ShortestDecimal(double value);

}  // namespace base
