// Numbers in text files, written in the old BASIC form (" 9 ", "-3.6 ", " .5 ", " 1E-05 ").
//
// Whole numbers are written with all their digits and no point, also large ones (1E+30 is
// written as its 31 digits), since those digits are exactly the value. Other values get the
// shortest digits that read back as the same single-precision value, in the shorter of the
// fixed form (".001") and the exponent form ("1.5E-07"). Infinities are written as 1E+39, a
// number too large for single precision, which reads back as infinity again. NaN is written as
// "NaN", which is not a number and so reads back as 0.
#include "console/dos/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace zavo {

namespace {

std::string wholeDigits(float magnitude) {
  // A whole float is an integer below 2^128; %.0f prints it exactly.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", double(magnitude));
  return buffer;
}

// The shortest round-trip digits of a finite positive value and its decimal exponent: the
// value is 0.d1d2d3... x 10^exponent.
std::pair<std::string, int> shortestDigits(float magnitude) {
  char buffer[32];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
  std::string text(buffer, end);  // "d.ddde+XX"
  size_t e = text.find('e');
  std::string digits = text.substr(0, e);
  if (digits.size() > 1) digits.erase(1, 1);  // drop the point
  int exponent = std::stoi(text.substr(e + 1)) + 1;
  return {digits, exponent};
}

std::string fixedForm(const std::string& digits, int exponent) {
  if (exponent <= 0) return "." + std::string(size_t(-exponent), '0') + digits;
  if (size_t(exponent) >= digits.size())
    return digits + std::string(size_t(exponent) - digits.size(), '0');
  return digits.substr(0, size_t(exponent)) + "." + digits.substr(size_t(exponent));
}

std::string exponentForm(const std::string& digits, int exponent) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  int power = exponent - 1;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "E%c%02d", power < 0 ? '-' : '+', std::abs(power));
  return text + buffer;
}

}  // namespace

std::string numberText(float value) {
  if (std::isnan(value)) return " NaN ";
  std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  float magnitude = std::fabs(value);
  if (std::isinf(magnitude)) return sign + "1E+39 ";
  if (magnitude == std::floor(magnitude)) return sign + wholeDigits(magnitude) + " ";
  auto [digits, exponent] = shortestDigits(magnitude);
  std::string fixed = fixedForm(digits, exponent);
  std::string scientific = exponentForm(digits, exponent);
  return sign + (scientific.size() < fixed.size() ? scientific : fixed) + " ";
}

// Like the old BASICs' VAL: an optional sign, digits with an optional point, an optional
// exponent with E or D; what follows the number is ignored and a field that does not start
// like a number is 0. Values beyond single precision become infinities, values below its
// smallest subnormal become 0.
float parseNumberField(std::string_view field) {
  size_t i = 0;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  std::string text;
  auto isDigit = [&](size_t k) { return k < field.size() && field[k] >= '0' && field[k] <= '9'; };
  size_t mantissaDigits = 0;
  while (isDigit(i)) text += field[i++], ++mantissaDigits;
  if (i < field.size() && field[i] == '.') {
    text += field[i++];
    while (isDigit(i)) text += field[i++], ++mantissaDigits;
  }
  if (mantissaDigits == 0) return 0;
  if (i < field.size() &&
      (field[i] == 'E' || field[i] == 'e' || field[i] == 'D' || field[i] == 'd')) {
    size_t k = i + 1;
    std::string exponent = "e";
    if (k < field.size() && (field[k] == '+' || field[k] == '-')) exponent += field[k++];
    if (isDigit(k)) {
      while (isDigit(k)) exponent += field[k++];
      text += exponent;
    }
  }
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Out of range one way or the other: the double reading tells which.
    double wide = std::strtod(text.c_str(), nullptr);
    value = wide > 1 ? INFINITY : 0.0f;
  }
  return negative ? -value : value;
}

}  // namespace zavo
