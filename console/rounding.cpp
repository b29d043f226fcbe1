#include "console/rounding.h"

#include <cmath>

#include "console/error.h"

namespace zavo {

int roundToInt(float v) {
  if (std::isnan(v)) return 0;
  const float r = std::nearbyint(v);
  // The largest float below 2^31: anything at or above it would overflow the conversion.
  if (r >= 2147483520.0f) return 2147483520;
  if (r <= -2147483648.0f) return INT32_MIN;
  return static_cast<int>(r);
}

int16_t roundToInt16(float v) {
  if (std::isnan(v)) return 0;
  const float r = std::nearbyint(v);
  if (r >= 32767.0f) return INT16_MAX;
  if (r <= -32768.0f) return INT16_MIN;
  return static_cast<int16_t>(r);
}

int16_t roundOrOverflow(float v) {
  const float r = std::nearbyint(v);
  if (!(r >= -32768.0f && r <= 32767.0f)) raiseError(kOverflow);
  return static_cast<int16_t>(r);
}

}  // namespace zavo
