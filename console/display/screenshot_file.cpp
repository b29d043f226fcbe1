#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "console/display/screenshot.h"

namespace zavo {

namespace {

// Hidden, and never of the zavoNNNN.png form, so the search for the next free number skips it.
std::filesystem::path temporaryBeside(const std::filesystem::path& path) {
  return path.parent_path() / ("." + path.filename().string() + ".part");
}

bool writeAll(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace

void writeScreenshotFile(const std::filesystem::path& path,
                         const std::vector<unsigned char>& bytes) {
  const std::filesystem::path temporary = temporaryBeside(path);
  std::error_code error;
  if (writeAll(temporary, bytes)) {
    std::filesystem::rename(temporary, path, error);
    if (!error) return;
  }
  std::filesystem::remove(temporary, error);
  throw std::runtime_error("cannot write screenshot " + path.string());
}

}  // namespace zavo
