// Cutting a script line into argument texts and reading numbers out of them, by the rules of
// BASIC's MID$, INSTR, VAL and CINT, which the script forms were written against.
#include <cmath>
#include <cstdlib>

#include "console/error.h"
#include "scripter/script_run.h"

namespace zavo {

std::string midText(std::string_view text, int64_t start, int64_t length) {
  if (start < 1 || length < 0) raiseError(kIllegalFunctionCall);
  auto size = static_cast<int64_t>(text.size());
  if (start > size) return {};
  return std::string(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length)));
}

int64_t findFrom(std::string_view text, char c, int64_t start) {
  if (start < 1) raiseError(kIllegalFunctionCall);
  if (start > static_cast<int64_t>(text.size())) return 0;
  auto at = text.find(c, static_cast<size_t>(start - 1));
  return at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
}

void cutArgument(ScriptRun& run, int64_t p) {
  auto length = static_cast<int64_t>(run.currentLine.size()) - p;
  run.argumentText = midText(run.currentLine, p, length);
}

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

size_t skipDigits(std::string_view text, size_t i) {
  while (i < text.size() && isDigit(text[i])) ++i;
  return i;
}

}  // namespace

float textValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;

  size_t wholeStart = i;
  i = skipDigits(text, i);
  bool digits = i > wholeStart;
  if (i < text.size() && text[i] == '.') {
    size_t fractionStart = ++i;
    i = skipDigits(text, i);
    digits = digits || i > fractionStart;
  }
  if (!digits) return 0;

  // An exponent counts only when a digit follows it: "4E" is 4, the "E" ends the number.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDigit(text[j])) i = skipDigits(text, j);
  }

  std::string number(text.substr(start, i - start));
  float value = std::strtof(number.c_str(), nullptr);
  if (std::isinf(value)) raiseError(kOverflow);
  return value;
}

int roundedValue(float value) {
  float whole = std::nearbyint(value);
  if (!(whole >= -32768.0f && whole <= 32767.0f)) raiseError(kOverflow);
  return static_cast<int>(whole);
}

}  // namespace zavo
