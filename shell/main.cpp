// The zavo command: options, backends, and the run.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/dos/dosnames.h"
#include "console/pacing.h"
#include "console/services.h"
#include "console/transcript.h"
#include "shell/program.h"
#ifdef ZAVO_HAVE_SDL
#include "console/backends/sdl/sdl_backend.h"
#endif

namespace {

constexpr int kUsageError = 64;

int usageError(const std::string& message) {
  std::fprintf(stderr, "zavo: %s\n", message.c_str());
  return kUsageError;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::optional<int64_t> parseClock(const std::string& text) {
  int y, mo, d, h, mi, s;
  char tail;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 ||
      s < 0)
    return std::nullopt;
  return daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

// The host's local civil time now, as seconds since 1970 on a clock without time zones.
int64_t localCivilNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ZAVO: a small graphical desktop shell", "zavo"};
  app.set_version_flag("--version", "zavo 1.4");
  bool headless = false, fullscreen = false, integerScaling = false;
  std::string eventsPath, transcriptPath, dir, speed, clock, wavPath, contact;
  std::vector<std::string> drives;
  int scale = 0;
  app.add_flag("--headless", headless, "no window and no audio device; input from --events");
  app.add_option("--events", eventsPath, "feed input from an events file");
  app.add_option("--transcript", transcriptPath, "write every text the console prints");
  app.add_option("--dir", dir, "change to DIR before starting");
  app.add_option("--speed", speed, "pacing in work units a second, or max (default 2000000)");
  app.add_option("--clock", clock, "the clock's start, \"YYYY-MM-DD HH:MM:SS\"");
  app.add_option("--wav", wavPath, "render all sound to a WAV file");
  app.add_option("--drive", drives, "map drive letter L: to a host folder (L=DIR)");
  app.add_option("--contact", contact, "the contact address on the error screen and welcome");
  app.add_option("--scale", scale, "window size as a multiple of 640x480");
  app.add_flag("--fullscreen", fullscreen, "start in full screen (Alt+Enter toggles)");
  app.add_flag("--integer-scaling", integerScaling, "scale the picture by whole numbers only");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::puts("zavo 1.4");
    return 0;
  } catch (const CLI::ParseError& error) {
    return usageError(error.what());
  }

  zavo::resetProgramState();
  if (!contact.empty()) zavo::Settings.contact = contact;

  zavo::PacingSettings pace;
  if (speed == "max") {
    pace.unlimited = true;
  } else if (!speed.empty()) {
    try {
      size_t used = 0;
      pace.speed = std::stoll(speed, &used);
      if (used != speed.size() || pace.speed <= 0) throw std::invalid_argument(speed);
    } catch (const std::exception&) {
      return usageError("--speed wants a positive number or max, not \"" + speed + "\"");
    }
  }
  if (!clock.empty()) {
    auto start = parseClock(clock);
    if (!start) return usageError("--clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" + clock + "\"");
    pace.clockStart = *start;
  } else if (!headless) {
    pace.clockStart = localCivilNow();
  }
  zavo::setPacing(pace);

  // Relative names on the command line are the caller's, not the working folder's.
  const std::filesystem::path startFolder = std::filesystem::current_path();
  zavo::EventFeed feed;
  if (!eventsPath.empty()) {
    try {
      feed = zavo::EventFeed(zavo::readEventsFile(eventsPath));
    } catch (const zavo::EventsError& error) {
      return usageError(error.what());
    }
  }
  feed.shotFolder = startFolder;
  // Drive C: is the working folder, so the change of folder comes before any drive is mapped.
  if (!dir.empty() && chdir(dir.c_str()) != 0) return usageError("cannot change to " + dir);
  for (const std::string& mapping : drives) {
    if (mapping.size() < 3 || mapping[1] != '=' ||
        !std::isalpha(static_cast<unsigned char>(mapping[0])))
      return usageError("--drive wants L=DIR, not \"" + mapping + "\"");
    std::filesystem::path folder = startFolder / mapping.substr(2);
    if (!std::filesystem::is_directory(folder))
      return usageError("--drive " + mapping + ": no such folder");
    zavo::mapDrive(mapping[0], folder);
  }
  if (!transcriptPath.empty() && !zavo::openTranscript((startFolder / transcriptPath).string()))
    return usageError("cannot write transcript " + transcriptPath);
  if (!wavPath.empty() && !zavo::startWavRecording((startFolder / wavPath).string()))
    return usageError("cannot write WAV file " + wavPath);

  std::unique_ptr<zavo::Backend> backend;
  if (headless) {
    backend = std::make_unique<zavo::HeadlessBackend>(std::move(feed));
  } else {
#ifdef ZAVO_HAVE_SDL
    zavo::WindowOptions window;
    window.scale = scale;
    window.fullscreen = fullscreen;
    window.integerScaling = integerScaling;
    try {
      backend = zavo::makeSdlBackend(window, std::move(feed));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "zavo: no window: %s (try --headless)\n", error.what());
      return 1;
    }
#else
    return usageError("this build has no window; use --headless");
#endif
  }
  zavo::setBackend(backend.get());
  const int status = zavo::runZavo();
  if (!zavo::finishWavRecording()) std::fprintf(stderr, "zavo: the WAV file is incomplete\n");
  zavo::closeTranscript();
  zavo::setBackend(nullptr);
  return status;
}
