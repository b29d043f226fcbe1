// Numbers in text files, written in the old BASIC form (" 9 ", "-3.6 ", " .5 ", " 1E-05 ").
//
// Whole numbers are written with all their digits and no point, also large ones (1E+30 is
// written as its 31 digits), since those digits are exactly the value. Other values get the
// shortest digits that read back as the same single-precision value, in the shorter of the
// fixed form (".001") and the exponent form ("1.5E-07"). Infinities are written as 1E+39, a
// number too large for single precision, which reads back as infinity again. NaN is written as
// "NaN", which is not a number and so reads back as 0.
#include "console/dos/numbers.h"

#include <algorithm>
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
// smallest subnormal become 0. The field is taken a byte at a time and only what its value
// needs is kept: the significant digits up to kKeptDigits, far more than any rounding of a
// single-precision value can turn on (a digit past them only tells whether any is not 0), and
// the count of the others; so a field of any length costs the same small record.
void takeNumberByte(NumberField& field, char byte) {
  using Part = NumberField::Part;
  const bool digit = byte >= '0' && byte <= '9';
  switch (field.part) {
    case Part::start:
      field.part = Part::whole;
      if (byte == '+' || byte == '-') {
        field.negative = byte == '-';
        return;
      }
      return takeNumberByte(field, byte);
    case Part::whole:
    case Part::fraction:
      if (digit) {
        field.anyDigit = true;
        const bool fraction = field.part == Part::fraction;
        if (field.digits.empty() && byte == '0') {
          if (fraction) --field.exponent;  // a zero before the first significant digit
        } else if (field.digits.size() < NumberField::kKeptDigits) {
          field.digits += byte;
          if (fraction) --field.exponent;
        } else {
          if (!fraction) ++field.exponent;
          field.sticky = field.sticky || byte != '0';
        }
        return;
      }
      if (byte == '.' && field.part == Part::whole) {
        field.part = Part::fraction;
        return;
      }
      if (field.anyDigit && (byte == 'E' || byte == 'e' || byte == 'D' || byte == 'd')) {
        field.part = Part::exponentSign;
        return;
      }
      field.part = Part::done;
      return;
    case Part::exponentSign:
      field.part = Part::exponentDigits;
      if (byte == '+' || byte == '-') {
        field.exponentNegative = byte == '-';
        return;
      }
      return takeNumberByte(field, byte);
    case Part::exponentDigits:
      if (!digit) {
        field.part = Part::done;
        return;
      }
      // Past a million the value is an infinity or 0 whatever follows.
      field.written = std::min<int64_t>(field.written * 10 + (byte - '0'), 1'000'000);
      return;
    case Part::done:
      return;
  }
}

float numberFieldValue(const NumberField& field) {
  if (!field.anyDigit) return 0;
  if (field.digits.empty()) return field.negative ? -0.0f : 0.0f;
  std::string text = field.digits;
  int64_t exponent = field.exponent + (field.exponentNegative ? -field.written : field.written);
  if (field.sticky) {
    text += '1';
    --exponent;
  }
  text += "e" + std::to_string(exponent);
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) {
    // Out of range one way or the other: the exponent and the digits tell which.
    value = exponent + int64_t(field.digits.size()) > 0 ? INFINITY : 0.0f;
  }
  return field.negative ? -value : value;
}

float parseNumberField(std::string_view text) {
  NumberField field;
  for (char byte : text) takeNumberByte(field, byte);
  return numberFieldValue(field);
}

}  // namespace zavo
