// Numbers in text files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavo {

// The written form of a number: a sign character (a blank, or "-"), the digits, a blank.
// Whole numbers have no decimal point; any other value gets the shortest text that reads back
// as exactly the same single-precision value.
std::string numberText(float value);

// One number field (9, -3.6, .5, 1E+07, ...); a field that is not a number is 0.
float parseNumberField(std::string_view field);

// A number field read a byte at a time, holding only what its value needs, whatever the
// field's length: what a reader of a file uses, so that a huge field costs no memory.
struct NumberField {
  static constexpr size_t kKeptDigits = 800;
  enum class Part { start, whole, fraction, exponentSign, exponentDigits, done };
  Part part = Part::start;
  bool negative = false;
  bool anyDigit = false;
  std::string digits;    // the significant digits kept, the first not 0
  int64_t exponent = 0;  // the value is digits times ten to this, before the written exponent
  bool sticky = false;   // a digit past those kept was not 0
  bool exponentNegative = false;
  int64_t written = 0;  // the written exponent's digits, up to a million
};
void takeNumberByte(NumberField& field, char byte);
float numberFieldValue(const NumberField& field);

}  // namespace zavo
