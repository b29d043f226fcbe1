// Screenshots on the page: the same 8-bit RGB PNG as the console's, written with
// stb_image_write, since the page is built without the host's libpng.
#include <stdexcept>
#include <vector>

#include "console/capture/screenshot.h"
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

void saveScreenshot(const std::filesystem::path& path) {
  const int width = Vga.width, height = Vga.height;
  std::vector<Rgb> picture(static_cast<size_t>(width) * height);
  renderShownPicture(picture);
  std::vector<unsigned char> png;
  if (!stbi_write_png_to_func(appendBytes, &png, width, height, 3, picture.data(), width * 3))
    throw std::runtime_error("cannot write screenshot " + path.string());
  writeScreenshotFile(path, png);
}

}  // namespace zavo
