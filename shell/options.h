// The command line and the config file. CLI11's options are the one list of settings: the
// command line reads them all, the config file those that are configurable, and the check of
// the config file's lines is made from that same list.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/exitstatus.h"
#include "console/pacing.h"
#include "console/terminal/scrollback.h"

namespace zavo {

struct Options {
  bool headless = false;
  bool eventsGiven = false;  // --events, even with an empty name (which reading refuses)
  std::string eventsPath, transcriptPath, dir, clock, wavPath, recordPath, initDir;
  std::string videoPath;  // --video: the session as a film (.gif, .mkv, .mp4, .webm)
  // The settings the config file keeps too.
  int scale = 0;
  int scrollback = kDefaultScrollbackLines;
  bool fullscreen = false, integerScaling = false;
  int volume = 100, screenshotScale = 1;
  bool mute = false, pauseOnFocusLoss = false;
  bool alternateScroll = true;  // the wheel as cursor keys in full-screen programs
  std::string screenshotDir;
  // The command line itself asks for a scale or full screen: the window's kept place gives way.
  bool placeGiven = false;
  std::string speed, contact;
  std::vector<std::string> drives;
};

// What a command line asks for: a run with `options`; or, where `end` is set, to end at once
// with that status after `text` (help, the version or the settings on standard output; for
// kUsageError the problem, for standard error).
struct CommandLine {
  Options options;
  std::optional<int> end;
  std::string text;
};

// The arguments after the program's name, over the config file that --config names, else
// over `userConfig` where that file exists.
CommandLine readCommandLine(const std::vector<std::string>& args,
                            const std::optional<std::filesystem::path>& userConfig);

// The pacing the options ask for (a recording's settings already taken into them), or the
// problem with the speed or the clock they give.
std::optional<std::string> pacingOf(const Options& options, PacingSettings& pace);

// "L=DIR": a drive letter and a host folder.
bool isDriveMapping(const std::string& text);

}  // namespace zavo
