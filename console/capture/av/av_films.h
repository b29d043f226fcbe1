// The films made through libav live in a plugin of their own (zavo-av.so), so that a run that
// makes no such film never loads libav and the many libraries it brings. These are the
// plugin's entry points, which the program looks up by name (console/capture/films.cpp); their
// types are the program's own, since the plugin is built with it.
#pragma once

#include <string>

#include "console/capture/video_writer.h"

extern "C" {
// Whether films ending as `path` does can be made: this libav has their encoders. The reason
// in `why` when not.
[[gnu::visibility("default")]] bool zavoAvFilmsMade(const char* path, std::string* why);
// A film into `path`, owned by the caller; null with `problem` set when it cannot be made.
[[gnu::visibility("default")]] zavo::VideoWriter* zavoAvFilmOpen(const char* path,
                                                                 std::string* problem);
}

// The names the program looks them up by, and their types.
namespace zavo {
constexpr const char* kAvFilmsMadeName = "zavoAvFilmsMade";
constexpr const char* kAvFilmOpenName = "zavoAvFilmOpen";
using AvFilmsMade = bool (*)(const char*, std::string*);
using AvFilmOpen = VideoWriter* (*)(const char*, std::string*);
}  // namespace zavo
