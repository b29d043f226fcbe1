// The GIF87a decoder and display.
#pragma once

#include <string>

#include "gif/bytes.h"

namespace zavo {

// Shows the picture file on the 320x200 screen of mode 13, read through binary channel 1. An
// empty name is asked for; a name without a dot gets ".gif".
void showGifPicture(std::string fileName);

// The same for a picture from any source, the source standing at its first byte: a file outside
// the subset handled here ends the program, its reason printed on the caller's screen; image
// data that run dry are an illegal function call, with the screen showing what was drawn. The
// name is the one the reason for a refused picture gives.
void showGif(ByteSource& source, const std::string& name = "from memory");

}  // namespace zavo
