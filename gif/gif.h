// The GIF87a decoder and display.
#pragma once

#include <string>

namespace zavo {

void showGifPicture(std::string fileName);

}  // namespace zavo
