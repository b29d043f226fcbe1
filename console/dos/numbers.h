// Numbers in text files.
#pragma once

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

}  // namespace zavo
