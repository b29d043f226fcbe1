// The plain pieces of the window's memory and of the speaker's level.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "console/backends/sdl/sdl_backend.h"

namespace zavo {

namespace fs = std::filesystem;

std::string windowPlaceText(const WindowPlace& place) {
  return std::to_string(place.x) + " " + std::to_string(place.y) + " " +
         std::to_string(place.width) + " " + std::to_string(place.height) + " " +
         (place.fullscreen ? "fullscreen" : "window") + "\n";
}

std::optional<WindowPlace> windowPlaceOfText(std::string_view text) {
  std::istringstream in{std::string(text)};
  WindowPlace place;
  std::string mode, rest;
  if (!(in >> place.x >> place.y >> place.width >> place.height >> mode) || (in >> rest))
    return std::nullopt;
  if (mode != "fullscreen" && mode != "window") return std::nullopt;
  if (place.width < 320 || place.height < 240) return std::nullopt;
  place.fullscreen = mode == "fullscreen";
  return place;
}

std::optional<WindowPlace> readWindowPlace(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return windowPlaceOfText(text.str());
}

bool writeWindowPlace(const fs::path& file, const WindowPlace& place) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".part");
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << windowPlaceText(place);
    if (!out.flush()) {
      fs::remove(temporary, error);
      return false;
    }
  }
  fs::rename(temporary, file, error);
  if (!error) return true;
  fs::remove(temporary, error);
  return false;
}

void applyVolume(std::span<int16_t> samples, int volume, bool muted) {
  const int level = muted ? 0 : std::clamp(volume, 0, 100);
  if (level == 100) return;
  for (int16_t& sample : samples) sample = static_cast<int16_t>(sample * level / 100);
}

}  // namespace zavo
