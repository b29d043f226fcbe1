// Text from the host, which speaks Unicode, as PC characters (code page 437).
#pragma once

#include <string>
#include <string_view>

namespace zavo {

// Typed text from the host (UTF-8) as PC characters (code page 437); characters without a
// code are dropped, and so are malformed sequences.
std::string utf8ToCodePage437(std::string_view text);

}  // namespace zavo
