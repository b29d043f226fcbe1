// The page's libc++ has std::to_chars and std::from_chars for integers only. The console uses
// the float forms for numbers in text files: the shortest digits that read back as the same
// float, and a reading that tells a value out of range. Included into every file of the page.
#pragma once

#include <charconv>

namespace std {

to_chars_result to_chars(char* first, char* last, float value, chars_format format);
from_chars_result from_chars(const char* first, const char* last, float& value,
                             chars_format format = chars_format::general);

}  // namespace std
