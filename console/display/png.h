// The screenshot's encoder: a picture of 8-bit RGB pixels as the bytes of a PNG file. Each
// build links one: the host's libpng (display/host), or the page's own writer (display/page),
// since the page is built without the host's libraries.
#pragma once

#include <vector>

namespace zavo {

struct Rgb;
// False when the picture could not be encoded.
bool encodePng(const std::vector<Rgb>& picture, int width, int height,
               std::vector<unsigned char>& bytes);

}  // namespace zavo
