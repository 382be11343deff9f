// Caption numbers, rounding and decimal forms.
#include "base/Number.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace base {
namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

// A text with the blanks removed, as Val sees it.
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (!IsBlank(ch)) out += ch;
  }
  return out;
}

double ReadRadix(std::string_view digits, int radix) {
  // A 32-bit pattern, as the runtime reads &H and &O (so &HFFFFFFFF is -1).
  uint64_t value = 0;
  for (char ch : digits) {
    int d;
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else
      break;
    if (d >= radix) break;
    value = (value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d)) & 0xFFFFFFFFu;
  }
  if (value <= 0xFFFF) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(value)));
  return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
}

// Rounds value × 10^digits to a whole number; `halfEven` picks the rule for an exact
// half. A product within a few units in the last place of a half counts as a half, so that 0.125 and
// 2.675 round by the rule rather than by the binary error of the multiplication.
double RoundScaled(double value, int digits, bool halfEven) {
  if (!std::isfinite(value)) return value;
  const double scale = std::pow(10.0, digits);
  const double scaled = value * scale;
  const double lower = std::floor(scaled);
  const double fraction = scaled - lower;
  // A few units in the last place of the product: enough to absorb the error of the
  // multiplication, never enough to turn a whole number into a half.
  const double tolerance = 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(scaled));
  double result;
  if (std::fabs(fraction - 0.5) <= tolerance) {
    if (halfEven) {
      result = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
    } else {
      result = value >= 0 ? lower + 1.0 : lower;
    }
  } else {
    result = fraction < 0.5 ? lower : lower + 1.0;
  }
  return result / scale;
}

}  // namespace

double ReadNumber(std::string_view text) {
  const std::string s = WithoutBlanks(text);
  if (s.size() >= 2 && s[0] == '&') {
    if (s[1] == 'H' || s[1] == 'h') return ReadRadix(std::string_view(s).substr(2), 16);
    if (s[1] == 'O' || s[1] == 'o') return ReadRadix(std::string_view(s).substr(2), 8);
    return 0;
  }
  // Copy the longest prefix of the form [sign] digits [. digits] [E|D [sign] digits].
  std::string number;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    number += s[i++];
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      number += s[i++];
      digits = true;
    }
  }
  if (!digits) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    bool expDigits = false;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      exponent += s[j++];
      expDigits = true;
    }
    if (expDigits) number += exponent;
  }
  const double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

std::string IncrementCaption(std::string_view caption, long long step) {
  return ShortestDecimal(ReadNumber(caption) + static_cast<double>(step));
}

double RoundHalfUp(double value, int digits) { return RoundScaled(value, digits, false); }

double RoundHalfEven(double value, int digits) { return RoundScaled(value, digits, true); }

std::string ShortestDecimal(double value) {
  if (value == 0) return "0";  // also for -0
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  std::string out(buffer);
  // The runtime writes exponents as E+20, E-05.
  for (char& ch : out) {
    if (ch == 'e') ch = 'E';
  }
  return out;
}

}  // namespace base
