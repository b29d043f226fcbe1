// Cutting a script line into argument texts and reading numbers out of them, by the rules of
// BASIC's MID$, INSTR, VAL and CINT, which the script forms were written against.
#include <cmath>
#include <iterator>
#include <optional>

#include "console/dos/numbers.h"
#include "console/error.h"
#include "console/rounding.h"
#include "scripter/script_run.h"

namespace zavo {

std::string_view midView(std::string_view text, int64_t start, int64_t length) {
  if (start < 1 || length < 0) raiseError(kIllegalFunctionCall);
  auto size = static_cast<int64_t>(text.size());
  if (start > size) return {};
  return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

std::string midText(std::string_view text, int64_t start, int64_t length) {
  return std::string(midView(text, start, length));
}

int64_t findFrom(std::string_view text, char c, int64_t start) {
  if (start < 1) raiseError(kIllegalFunctionCall);
  if (start > static_cast<int64_t>(text.size())) return 0;
  auto at = text.find(c, static_cast<size_t>(start - 1));
  return at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
}

void cutArgument(ScriptRun& run, int64_t p) {
  auto length = static_cast<int64_t>(run.currentLine.size()) - p;
  run.argumentText.assign(midView(run.currentLine, p, length));
}

namespace {

// 10 to the powers 0..10, each exact as a single-precision real (5^10 < 2^24).
constexpr float kExactPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                  1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr size_t kExactDigits = 7;  // below 2^24, so exact too

// The field's value. Most numbers of a script are a few digits with a small power of ten; then
// the digits and the power are both exact reals and one multiplication or division rounds the
// exact quotient or product once, to nearest, as the full conversion does. The rest take the
// full conversion.
float fieldValue(const NumberField& field) {
  if (field.digits.empty() || field.sticky || field.digits.size() > kExactDigits)
    return numberFieldValue(field);
  const int64_t power = field.exponent + (field.exponentNegative ? -field.written : field.written);
  constexpr auto kLargestPower = static_cast<int64_t>(std::size(kExactPowers)) - 1;
  if (power < -kLargestPower || power > kLargestPower) return numberFieldValue(field);
  int32_t whole = 0;
  for (char digit : field.digits) whole = whole * 10 + (digit - '0');
  const float scale = kExactPowers[power < 0 ? -power : power];
  const float value =
      power < 0 ? static_cast<float>(whole) / scale : static_cast<float>(whole) * scale;
  return field.negative ? -value : value;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A whole number of up to kExactDigits digits with nothing after it that could continue it (no
// point, no exponent): most numbers of a drawing line. Its value is exact, so no field is kept.
std::optional<float> shortWholeNumber(std::string_view text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
  const size_t first = i;
  int32_t whole = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    if (i - first == kExactDigits) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
  }
  if (i == first) return std::nullopt;
  if (i < text.size()) {
    const char c = text[i];
    if (c == '.' || c == 'E' || c == 'e' || c == 'D' || c == 'd') return std::nullopt;
  }
  const auto value = static_cast<float>(whole);
  return negative ? -value : value;
}

}  // namespace

// The number itself is read as the numbers in text files are, so a script and a file agree
// on every form (the D exponent included); only the blanks before it, and the error for a
// value that does not fit, are the Scripter's own.
float textValue(std::string_view text) {
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\n'))
    text.remove_prefix(1);
  if (const std::optional<float> whole = shortWholeNumber(text)) return *whole;
  // The pieces of a line run on past their number, often to the line's end: reading stops
  // where the number does.
  NumberField field;
  for (size_t i = 0; i < text.size() && field.part != NumberField::Part::done; ++i)
    takeNumberByte(field, text[i]);
  const float value = fieldValue(field);
  if (std::isinf(value)) raiseError(kOverflow);
  return value;
}

int roundedValue(float value) {
  return roundOrOverflow(value);
}

}  // namespace zavo
