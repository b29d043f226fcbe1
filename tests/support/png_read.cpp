#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "console/display/text.h"
#include "tests/support/harness.h"

namespace zavo::testing {

uint32_t PngPicture::at(int x, int y) const {
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
}

PngPicture readPng(const std::filesystem::path& path) {
  PngPicture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  return picture;
}

std::string cellText(const std::function<bool(int x, int y)>& lit, int row, int column,
                     int length) {
  std::string text;
  for (int n = 0; n < length; ++n) {
    const int left = (column - 1 + n) * 8, top = (row - 1) * 16;
    uint8_t rows[16];
    for (int y = 0; y < 16; ++y) {
      rows[y] = 0;
      for (int x = 0; x < 8; ++x)
        if (lit(left + x, top + y)) rows[y] |= uint8_t(0x80 >> x);
    }
    char found = '?';
    // Printable ASCII first, so that a blank is a space and not one of the other empty glyphs.
    for (int code = 32; code < 127; ++code) {
      if (std::equal(rows, rows + 16, glyph8x16(uint8_t(code)))) {
        found = char(code);
        break;
      }
    }
    text += found;
  }
  return text;
}

std::string cellText(const PngPicture& picture, int row, int column, int length) {
  return cellText(
      [&](int x, int y) {
        return x < picture.width && y < picture.height && picture.at(x, y) != 0;
      },
      row, column, length);
}

}  // namespace zavo::testing
