// Cutting a script line into argument texts and reading numbers out of them, by the rules of
// BASIC's MID$, INSTR, VAL and CINT, which the script forms were written against.
#include <cmath>

#include "console/dos/numbers.h"
#include "console/error.h"
#include "console/rounding.h"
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

// The number itself is read as the numbers in text files are, so a script and a file agree
// on every form (the D exponent included); only the blanks before it, and the error for a
// value that does not fit, are the Scripter's own.
float textValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  float value = parseNumberField(text.substr(i));
  if (std::isinf(value)) raiseError(kOverflow);
  return value;
}

int roundedValue(float value) {
  return roundOrOverflow(value);
}

}  // namespace zavo
