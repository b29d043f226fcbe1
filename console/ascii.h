// Case as DOS and the BASIC of its day fold it: the ASCII letters only, so the PC character
// set's accented letters keep their case.
#pragma once

#include <string>
#include <string_view>

namespace zavo {

constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string asciiUpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = asciiUpper(c);
  return result;
}

inline std::string asciiLowerCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = asciiLower(c);
  return result;
}

}  // namespace zavo
