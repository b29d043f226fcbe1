// The mouse pointer as the backends draw it over the picture; it is never in the frame buffer.
#pragma once

namespace zavo {

// The arrow, in 640x480 desktop pixels with its tip at the driver's position: '#' black
// outline, '.' white, ' ' transparent.
constexpr int kArrowWidth = 11;
constexpr int kArrowHeight = 19;
extern const char* const kArrowShape[kArrowHeight];

}  // namespace zavo
