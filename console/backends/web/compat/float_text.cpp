#include "console/backends/web/compat/float_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zavo::compat {

using namespace std;

namespace {

bool readsBackAs(const char* text, float value) {
  return std::strtof(text, nullptr) == value;
}

// "d.ddd" with `digits` significant digits and exponent `power`, in the form "d.ddde+XX".
string scientificText(unsigned long long mantissa, int digits, int power) {
  string text = to_string(mantissa);
  if (int(text.size()) > digits) {  // 9.99 + 1 carried into a new digit
    text.pop_back();
    ++power;
  }
  if (text.size() > 1) text.insert(1, ".");
  char exponent[16];
  snprintf(exponent, sizeof exponent, "e%c%02d", power < 0 ? '-' : '+', abs(power));
  return text + exponent;
}

// The shortest digits that read back as the value; of two candidates of that length, the
// nearer. The correctly rounded candidate is tried first; its neighbours catch the values at
// a power of two, whose rounding interval is lopsided.
string shortestScientific(float value) {
  const double exact = value;
  for (int digits = 1; digits <= 9; ++digits) {
    char rounded[48];
    snprintf(rounded, sizeof rounded, "%.*e", digits - 1, exact);
    if (readsBackAs(rounded, value)) return rounded;
    const char* e = strchr(rounded, 'e');
    const int power = atoi(e + 1);
    string mantissaDigits;
    for (const char* c = rounded; c < e; ++c)
      if (*c != '.') mantissaDigits += *c;
    const unsigned long long mantissa = stoull(mantissaDigits);
    string best;
    double bestMiss = 0;
    for (unsigned long long candidate : {mantissa - 1, mantissa + 1}) {
      if (candidate == 0) continue;
      const string text = scientificText(candidate, digits, power);
      if (!readsBackAs(text.c_str(), value)) continue;
      const double miss = fabs(strtod(text.c_str(), nullptr) - exact);
      if (best.empty() || miss < bestMiss) best = text, bestMiss = miss;
    }
    if (!best.empty()) return best;
  }
  char text[48];
  snprintf(text, sizeof text, "%.8e", exact);
  return text;
}

}  // namespace

to_chars_result floatToChars(char* first, char* last, float value) {
  string text;
  if (isnan(value)) {
    text = signbit(value) ? "-nan" : "nan";
  } else if (isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else if (value == 0) {
    text = signbit(value) ? "-0e+00" : "0e+00";
  } else {
    text = (value < 0 ? "-" : "") + shortestScientific(fabs(value));
  }
  if (last - first < ptrdiff_t(text.size())) return {last, errc::value_too_large};
  memcpy(first, text.data(), text.size());
  return {first + text.size(), errc{}};
}

from_chars_result floatFromChars(const char* first, const char* last, float& value) {
  // Only what the plain decimal form allows; strtof would also skip blanks and take hex.
  const char* p = first;
  if (p < last && *p == '-') ++p;
  const char* digitsStart = p;
  while (p < last && *p >= '0' && *p <= '9') ++p;
  if (p < last && *p == '.') {
    ++p;
    while (p < last && *p >= '0' && *p <= '9') ++p;
  }
  if (p == digitsStart || (p == digitsStart + 1 && *digitsStart == '.'))
    return {first, errc::invalid_argument};
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < last && (*q == '+' || *q == '-')) ++q;
    if (q < last && *q >= '0' && *q <= '9') {
      while (q < last && *q >= '0' && *q <= '9') ++q;
      p = q;
    }
  }
  const string text(first, p);
  errno = 0;
  const float read = strtof(text.c_str(), nullptr);
  if (errno == ERANGE && (read == 0 || isinf(read))) return {p, errc::result_out_of_range};
  value = read;
  return {p, errc{}};
}

}  // namespace zavo::compat
