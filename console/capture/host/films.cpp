// The libav films through their plugin, loaded the first time one is asked for: a run that
// makes none never maps libav (a start takes a fraction of the time and memory without it).
// The plugin is looked for beside the program (a build tree) and where the install puts it,
// relative to the program, so that an installation can live under any prefix.
#include "console/capture/films.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/capture/av/av_films.h"
#include "console/capture/video_writer.h"
#include "console/machine_part.h"

namespace zavo {

namespace {

struct AvPlugin {
  bool tried = false;
  AvFilmsMade made = nullptr;
  AvFilmOpen open = nullptr;
  std::string problem;  // why it is not there

  bool operator==(const AvPlugin&) const = default;
};

// A reset forgets what was found: the next film looks again, and finds the library as it was
// left, loaded.
MachinePart<AvPlugin> PluginPart{"film plugin", MachineLayer::capture};
AvPlugin& Plugin = PluginPart.value;

bool madeByPlugin(const std::string& path) {
  for (const char* ending : {".mkv", ".mp4", ".webm"})
    if (path.ends_with(ending)) return true;
  return false;
}

#ifdef ZAVO_FILM_PLUGIN
std::filesystem::path programFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}
#endif

// Never closed: the writers it makes carry its code.
const AvPlugin& avPlugin() {
  if (Plugin.tried) return Plugin;
  Plugin.tried = true;
#ifdef ZAVO_FILM_PLUGIN
  const std::filesystem::path folder = programFolder();
  const std::vector<std::filesystem::path> places = {
      folder / ZAVO_FILM_PLUGIN, folder / ZAVO_FILM_PLUGIN_FROM_PROGRAM / ZAVO_FILM_PLUGIN};
  std::string refused;
  for (const std::filesystem::path& place : places) {
    std::error_code error;
    if (!std::filesystem::exists(place, error)) continue;
    void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      refused = why ? why : place.string();
      continue;
    }
    Plugin.made = reinterpret_cast<AvFilmsMade>(dlsym(handle, kAvFilmsMadeName));
    Plugin.open = reinterpret_cast<AvFilmOpen>(dlsym(handle, kAvFilmOpenName));
    if (Plugin.made && Plugin.open) return Plugin;
    refused = place.string() + " is not zavo's film plugin";
    Plugin.made = nullptr;
    Plugin.open = nullptr;
  }
  Plugin.problem = refused.empty() ? "the film plugin " ZAVO_FILM_PLUGIN
                                     " is not installed (a .gif can be made)"
                                   : "the film plugin cannot be loaded: " + refused;
#else
  Plugin.problem = "this build makes no films but .gif";
#endif
  return Plugin;
}

}  // namespace

bool filmKindAvailable(const std::string& path, std::string& why) {
  if (!madeByPlugin(path)) return true;
  const AvPlugin& plugin = avPlugin();
  if (!plugin.made) {
    why = plugin.problem;
    return false;
  }
  return plugin.made(path.c_str(), &why);
}

std::unique_ptr<VideoWriter> openAvVideo(const std::string& path, std::string& problem) {
  const AvPlugin& plugin = avPlugin();
  if (!plugin.open) {
    problem = plugin.problem;
    return nullptr;
  }
  return std::unique_ptr<VideoWriter>(plugin.open(path.c_str(), &problem));
}

}  // namespace zavo
