// The screenshot's PNG on the page: the same 8-bit RGB PNG as the host's, written with
// stb_image_write, since the page is built without the host's libpng.
#include <vector>

#include "console/display/png.h"
#include "console/display/vga.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

static_assert(sizeof(zavo::Rgb) == 3, "PNG rows are written straight from Rgb pixels");

namespace zavo {

namespace {

void appendBytes(void* out, void* data, int size) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(out);
  const auto* from = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), from, from + size);
}

}  // namespace

bool encodePng(const std::vector<Rgb>& picture, int width, int height,
               std::vector<unsigned char>& bytes) {
  return stbi_write_png_to_func(appendBytes, &bytes, width, height, 3, picture.data(), width * 3) !=
         0;
}

}  // namespace zavo
