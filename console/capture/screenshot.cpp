#include "console/capture/screenshot.h"

#include <png.h>

#include <stdexcept>
#include <vector>

#include "console/display/vga.h"

static_assert(sizeof(zavo::Rgb) == 3, "PNG rows are written straight from Rgb pixels");

namespace zavo {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + size);
}

void flushNothing(png_structp) {}

// libpng reports its errors by longjmp: nothing here owns anything that needs a destructor.
bool encodePng(const std::vector<Rgb>& picture, int width, int height,
               std::vector<unsigned char>& bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &bytes, &appendBytes, &flushNothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(&picture[static_cast<size_t>(y) * width]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<Rgb> scaledPicture(const std::vector<Rgb>& picture, int width, int height, int scale) {
  const int outWidth = 640 * scale, outHeight = 480 * scale;
  std::vector<Rgb> out(static_cast<size_t>(outWidth) * outHeight);
  for (int y = 0; y < outHeight; ++y) {
    const Rgb* from = &picture[static_cast<size_t>(y * height / outHeight) * width];
    Rgb* to = &out[static_cast<size_t>(y) * outWidth];
    for (int x = 0; x < outWidth; ++x) to[x] = from[x * width / outWidth];
  }
  return out;
}

void saveScaledScreenshot(const std::filesystem::path& path, int scale) {
  int width = Vga.width, height = Vga.height;
  std::vector<Rgb> picture(static_cast<size_t>(width) * height);
  renderShownPicture(picture);
  if (scale > 1) {
    picture = scaledPicture(picture, width, height, scale);
    width = 640 * scale;
    height = 480 * scale;
  }
  std::vector<unsigned char> bytes;
  if (!encodePng(picture, width, height, bytes))
    throw std::runtime_error("cannot write screenshot " + path.string());
  writeScreenshotFile(path, bytes);
}

void saveScreenshot(const std::filesystem::path& path) {
  saveScaledScreenshot(path, 1);
}

}  // namespace zavo
