// The float forms of std::to_chars and std::from_chars that the page's libc++ lacks, under
// names of their own so that they can be tested beside the host's.
#pragma once

#include <charconv>

namespace zavo::compat {

// The shortest digits that read back as the same float, in the scientific form
// ("1.5e-07", "3e+00"), as std::to_chars(first, last, value, std::chars_format::scientific).
std::to_chars_result floatToChars(char* first, char* last, float value);
// A plain decimal number with an optional exponent, as std::from_chars in the general form:
// result_out_of_range (and the value left alone) when it is too large or too small for a float.
std::from_chars_result floatFromChars(const char* first, const char* last, float& value);

}  // namespace zavo::compat
