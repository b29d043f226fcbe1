// The page's libc++ has std::to_chars and std::from_chars for integers only. The console uses
// the float forms for numbers in text files; the page's build includes this into every file.
#pragma once

#include <charconv>

#include "console/backends/web/compat/float_text.h"

namespace std {

inline to_chars_result to_chars(char* first, char* last, float value, chars_format) {
  return zavo::compat::floatToChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return zavo::compat::floatFromChars(first, last, value);
}

}  // namespace std
