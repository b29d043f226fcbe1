#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "console/capture/screenshot.h"

namespace zavo {

namespace {

// Hidden, and never of the zavoNNNN.png form, so the search for the next free number skips it.
std::filesystem::path temporaryBeside(const std::filesystem::path& path) {
  return path.parent_path() / ("." + path.filename().string() + ".part");
}

// The system's reason when the file could not be written whole, else nothing.
std::optional<std::string> writeAll(const std::filesystem::path& file,
                                    const std::vector<unsigned char>& bytes) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return std::strerror(errno);
  std::optional<std::string> problem;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
    problem = std::strerror(errno);
  if (std::fclose(out) != 0 && !problem) problem = std::strerror(errno);
  return problem;
}

}  // namespace

void writeScreenshotFile(const std::filesystem::path& path,
                         const std::vector<unsigned char>& bytes) {
  const std::filesystem::path temporary = temporaryBeside(path);
  std::error_code error;
  std::optional<std::string> problem = writeAll(temporary, bytes);
  if (!problem) {
    std::filesystem::rename(temporary, path, error);
    if (!error) return;
    problem = error.message();
  }
  std::filesystem::remove(temporary, error);
  throw std::runtime_error("cannot write screenshot " + path.string() + ": " + *problem);
}

}  // namespace zavo
