// Reals become integers by rounding to nearest, halves to even (the default rounding mode),
// as BASIC's CINT does. Where a value may come from a file edited by hand, a form that cannot
// overflow is needed: the saturating forms clamp to the ends of the range and take NaN as 0;
// the raising form stops with "Overflow" as BASIC does for a value that does not fit.
#pragma once

#include <cstdint>

namespace zavo {

int roundToInt(float v);
int16_t roundToInt16(float v);
// Outside -32768..32767 (and NaN) raises "Overflow".
int16_t roundOrOverflow(float v);

}  // namespace zavo
