// The zavo command: options, the config file, the working folder, backends, and the run.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/backends/headless/headless.h"
#include "console/dos/dosnames.h"
#include "console/dos/workfolder.h"
#include "console/input/recorder.h"
#include "console/pacing.h"
#include "console/services.h"
#include "console/transcript.h"
#include "desktop/state.h"
#include "shell/program.h"
#ifdef ZAVO_HAVE_SDL
#include "console/backends/sdl/sdl_backend.h"
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kUsageError = 64;
// The run itself went as usual, but a file it was asked to write is not whole.
constexpr int kOutputFailed = 3;
constexpr int kMaxScale = 8;

int usageError(const std::string& message) {
  std::fprintf(stderr, "zavo: %s\n", message.c_str());
  return kUsageError;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian), and back.
int64_t daysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

int daysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

std::optional<int64_t> parseClock(const std::string& text) {
  int y, mo, d, h, mi, s;
  char tail;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || s > 59 ||
      h < 0 || mi < 0 || s < 0)
    return std::nullopt;
  return daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

std::string formatClock(int64_t seconds) {
  int64_t days = seconds / 86400, rest = seconds % 86400;
  if (rest < 0) rest += 86400, --days;
  int64_t y;
  int m, d;
  civilFromDays(days, y, m, d);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(y), m,
                d, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60));
  return text;
}

// The host's local civil time now, as seconds since 1970 on a clock without time zones.
int64_t localCivilNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return daysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) * 86400 +
         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

std::optional<int64_t> parseSpeed(const std::string& text) {
  try {
    size_t used = 0;
    const long long value = std::stoll(text, &used);
    if (used != text.size() || value <= 0 || value > zavo::kMaxSpeed) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string speedProblem(const std::string& text) {
  return "--speed wants a number from 1 to " + std::to_string(zavo::kMaxSpeed) +
         ", or max, not \"" + text + "\"";
}

// ---- The config file -----------------------------------------------------------------------

std::string trimmed(std::string text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

std::string unquoted(const std::string& text) {
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
      text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

bool isFlagValue(const std::string& text) {
  for (const char* word : {"true", "false", "1", "0", "yes", "no", "on", "off"}) {
    if (text == word) return true;
  }
  return false;
}

bool isDriveValue(const std::string& text) {
  return text.size() >= 3 && text[1] == '=' && std::isalpha(static_cast<unsigned char>(text[0]));
}

// What is wrong with one `name = value` line of the config file, if anything.
std::optional<std::string> configLineProblem(const std::string& name, const std::string& raw) {
  const std::string value = unquoted(raw);
  if (name == "scale") {
    if (value.size() == 1 && value[0] >= '1' && value[0] <= '0' + kMaxScale) return std::nullopt;
    return "scale wants 1 to " + std::to_string(kMaxScale);
  }
  if (name == "fullscreen" || name == "integer-scaling") {
    if (isFlagValue(value)) return std::nullopt;
    return name + " wants true or false";
  }
  if (name == "speed") {
    if (value == "max" || parseSpeed(value)) return std::nullopt;
    return "speed wants a number from 1 to " + std::to_string(zavo::kMaxSpeed) + ", or max";
  }
  // CLI11 splits a value at its blanks unless it is quoted.
  if (raw.find_first_of(" \t") != std::string::npos && raw.front() != '"' && raw.front() != '\'' &&
      raw.front() != '[') {
    return name + ": a value with blanks wants double quotes";
  }
  if (name == "contact") return std::nullopt;
  if (name == "drive") {
    if (raw.size() >= 2 && raw.front() == '[' && raw.back() == ']') {
      const std::string inside = trimmed(raw.substr(1, raw.size() - 2));
      if (inside.empty()) return "drive wants at least one L=DIR";
      std::stringstream items(inside);
      for (std::string item; std::getline(items, item, ',');) {
        if (!isDriveValue(unquoted(trimmed(item)))) return "drive wants L=DIR";
      }
      return std::nullopt;
    }
    if (isDriveValue(value)) return std::nullopt;
    return "drive wants L=DIR or [\"L=DIR\", ...]";
  }
  return "unknown setting \"" + name +
         "\" (settings: scale, fullscreen, integer-scaling, speed, contact, drive)";
}

// CLI11 reads the file; this looks at it first, so that a bad line is named by its number.
std::optional<std::string> configFileProblem(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return "cannot read config file " + file.string();
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = trimmed(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const std::string where = file.string() + " line " + std::to_string(number) + ": ";
    const size_t equals = line.find('=');
    if (line[0] == '[' || equals == std::string::npos) {
      return where + "not a \"name = value\" setting: " + line;
    }
    if (auto problem =
            configLineProblem(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)))) {
      return where + *problem;
    }
  }
  return std::nullopt;
}

std::string quotedForConfig(const std::string& text) {
  return text.find('"') == std::string::npos ? '"' + text + '"' : '\'' + text + '\'';
}

struct Settings {
  int scale = 0;
  bool fullscreen = false, integerScaling = false;
  std::string speed, contact;
  std::vector<std::string> drives;
};

std::string configText(const Settings& s, const std::string& where) {
  std::string text = "# zavo settings (" + where + "); the command line wins over them\n";
  text += s.scale ? "scale=" + std::to_string(s.scale) + "\n"
                  : "# scale=2   (unset: the largest that fits the display)\n";
  text += std::string("fullscreen=") + (s.fullscreen ? "true" : "false") + "\n";
  text += std::string("integer-scaling=") + (s.integerScaling ? "true" : "false") + "\n";
  text += "speed=" + (s.speed.empty() ? std::to_string(zavo::kDefaultSpeed) : s.speed) + "\n";
  text +=
      "contact=" + quotedForConfig(s.contact.empty() ? zavo::Settings.contact : s.contact) + "\n";
  if (s.drives.empty()) {
    text += "# drive=[\"A=/path/to/folder\"]\n";
  } else {
    text += "drive=[";
    for (size_t i = 0; i < s.drives.size(); ++i) {
      text += (i ? ", " : "") + quotedForConfig(s.drives[i]);
    }
    text += "]\n";
  }
  return text;
}

std::string helpFooter(const std::string& configWhere) {
  return "\nKeys in the window:\n"
         "  F12          save a screenshot (zavo0001.png, ... in the working folder)\n"
         "  Alt+Enter    full screen on and off\n"
         "  Ctrl+C       reaches the program as on a PC (code 3)\n"
         "\n"
         "Events file (--events), one line each; '#' starts a comment:\n"
         "  move X Y | down left|right | up left|right | click X Y\n"
         "  key NAME (a character, enter esc tab backspace space up down left right home end\n"
         "           pgup pgdn ins del f1-f12, any case, after ctrl+ alt+ shift+ if wanted)\n"
         "  type TEXT | wait MS | shot FILE.png\n"
         "  poll N (what follows reaches the program at its Nth poll; --record writes these)\n"
         "  clock YYYY-MM-DD HH:MM:SS | speed N (a recording's settings, before any event)\n"
         "\n"
         "Without --dir, zavo starts in the current folder if it holds zavo.dat, else in its\n"
         "own working folder, $XDG_DATA_HOME/zavo (~/.local/share/zavo), made from the samples.\n"
         "Config file: " +
         configWhere +
         "\n  (scale, fullscreen, integer-scaling, speed, contact, drive as name=value lines;\n"
         "  the command line wins; --write-config prints one)\n"
         "\n"
         "Exit status: 0 ended by itself, 1 fatal error report, 2 events ran out,\n"
         "  3 a --transcript, --wav or --record file could not be written whole,\n"
         "  64 bad command line, config file or events file.\n";
}

// ---- The working folder --------------------------------------------------------------------

const char* const kHowToStart =
    "start it in a working folder with --dir FOLDER, make one with zavo --init FOLDER, or, in a "
    "source checkout, use tools/run.sh";

// Changes to the folder the program runs in. Gives an exit status when it must not start.
std::optional<int> enterWorkingFolder(const std::string& dir) {
  if (!dir.empty()) {
    if (chdir(dir.c_str()) != 0) return usageError("cannot change to " + dir);
    // The program keeps its ways in a folder the user chose: it starts there, finds no
    // picture and ends. The user should know why.
    if (!zavo::hasColourFile(".")) {
      std::fprintf(stderr,
                   "zavo: %s has no zavo.dat, so the desktop has nothing to start from and ends "
                   "at once; %s\n",
                   dir.c_str(), kHowToStart);
    }
    return std::nullopt;
  }
  if (zavo::hasColourFile(".")) return std::nullopt;
  const auto folder = zavo::userWorkingFolder();
  if (!folder)
    return usageError(std::string("no zavo.dat here and no home folder; ") + kHowToStart);
  std::error_code error;
  if (!fs::is_directory(*folder, error)) {
    const auto samples = zavo::installedSamples();
    if (!samples) {
      return usageError("no zavo.dat here, and no installed samples to make " + folder->string() +
                        " from; " + kHowToStart);
    }
    if (auto problem = zavo::makeWorkingFolder(*samples, *folder)) {
      std::fprintf(stderr, "zavo: %s\n", problem->c_str());
      return 1;
    }
    std::fprintf(stderr,
                 "zavo: no zavo.dat here: made your working folder %s from the samples; zavo "
                 "starts there from now on (--dir FOLDER starts elsewhere)\n",
                 folder->c_str());
  } else if (!zavo::hasColourFile(*folder)) {
    std::fprintf(stderr, "zavo: your working folder %s has no zavo.dat; %s\n", folder->c_str(),
                 kHowToStart);
  }
  if (chdir(folder->c_str()) != 0) return usageError("cannot change to " + folder->string());
  return std::nullopt;
}

int initFolder(const std::string& dir) {
  const auto samples = zavo::installedSamples();
  if (!samples) {
    std::fprintf(stderr, "zavo: --init: no installed samples to make %s from\n", dir.c_str());
    return 1;
  }
  if (auto problem = zavo::makeWorkingFolder(*samples, dir)) {
    std::fprintf(stderr, "zavo: --init: %s\n", problem->c_str());
    return 1;
  }
  std::fprintf(stderr, "zavo: made %s from the samples; start it with zavo --dir %s\n", dir.c_str(),
               dir.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"ZAVO: a small graphical desktop shell", "zavo"};
  app.set_version_flag("--version", "zavo 1.4");
  bool headless = false, writeConfig = false;
  Settings s;
  std::string eventsPath, transcriptPath, dir, clock, wavPath, recordPath, initDir;
  const auto configFile = zavo::userConfigFile();
  const std::string configWhere =
      configFile ? configFile->string() : "$XDG_CONFIG_HOME/zavo/zavo.ini";

  app.add_flag("--headless", headless, "no window and no audio device; input from --events")
      ->configurable(false);
  auto* events = app.add_option("--events", eventsPath, "feed input from an events file")
                     ->type_name("FILE")
                     ->configurable(false);
  app.add_option("--transcript", transcriptPath, "write every text the console prints")
      ->type_name("FILE")
      ->configurable(false);
  app.add_option("--dir", dir, "change to DIR before starting (the working folder)")
      ->type_name("DIR")
      ->configurable(false);
  app.add_option("--speed", s.speed,
                 "pacing in work units a second (1 to " + std::to_string(zavo::kMaxSpeed) +
                     "), or max (default " + std::to_string(zavo::kDefaultSpeed) + ")")
      ->type_name("N|max");
  app.add_option("--clock", clock, "the clock's start, \"YYYY-MM-DD HH:MM:SS\"")
      ->type_name("\"DATE TIME\"")
      ->configurable(false);
  app.add_option("--wav", wavPath, "render all sound to a WAV file")
      ->type_name("FILE")
      ->configurable(false);
  app.add_option("--record", recordPath, "write the session's input as an exact events file")
      ->type_name("FILE")
      ->configurable(false);
  app.add_option("--drive", s.drives, "map drive letter L: to a host folder (L=DIR)")
      ->type_name("L=DIR");
  app.add_option("--contact", s.contact, "the contact address on the error screen and welcome")
      ->type_name("TEXT");
  app.add_option("--scale", s.scale, "window size as a multiple of 640x480 (1 to 8)")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxScale));
  app.add_flag("--fullscreen", s.fullscreen, "start in full screen (Alt+Enter toggles)");
  app.add_flag("--integer-scaling", s.integerScaling, "scale the picture by whole numbers only");
  app.add_option("--init", initDir, "make a working folder DIR from the samples, and end")
      ->type_name("DIR")
      ->configurable(false);
  app.add_flag("--write-config", writeConfig, "print the current settings as a config file")
      ->configurable(false);
  auto* config = app.set_config("--config", configFile ? configFile->string() : "",
                                "read settings from this file (default " + configWhere + ")");
  config->type_name("FILE");
  app.footer(helpFooter(configWhere));

  // The config file is looked at before CLI11 reads it, so that a bad line is named.
  {
    std::optional<fs::path> named;
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--config" && i + 1 < argc) named = argv[i + 1];
      if (arg.starts_with("--config=")) named = arg.substr(9);
    }
    std::error_code error;
    if (named) {
      if (auto problem = configFileProblem(*named)) return usageError(*problem);
    } else if (configFile && fs::exists(*configFile, error)) {
      if (auto problem = configFileProblem(*configFile)) return usageError(*problem);
    }
  }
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

  if (writeConfig) {
    std::fputs(configText(s, configWhere).c_str(), stdout);
    return 0;
  }
  if (!initDir.empty()) return initFolder(initDir);

  zavo::resetProgramState();
  if (!s.contact.empty()) zavo::Settings.contact = s.contact;

  // Relative names on the command line are the caller's, not the working folder's.
  const fs::path startFolder = fs::current_path();
  std::vector<zavo::InputEvent> eventList;
  if (events->count() > 0) {
    try {
      eventList = zavo::readEventsFile(eventsPath.empty() ? fs::path() : startFolder / eventsPath);
      zavo::checkShotFolders(eventList, startFolder);
    } catch (const zavo::EventsError& error) {
      return usageError(error.what());
    }
  }

  zavo::PacingSettings pace;
  // A recording's own speed and clock, unless the command line says otherwise.
  for (const zavo::InputEvent& event : eventList) {
    if (event.kind == zavo::InputEvent::Kind::speed && s.speed.empty()) {
      if (event.number > zavo::kMaxSpeed) {
        return usageError("events line " + std::to_string(event.line) + ": " +
                          speedProblem(std::to_string(event.number)));
      }
      s.speed = std::to_string(event.number);
    }
    if (event.kind == zavo::InputEvent::Kind::clock && clock.empty()) {
      if (!parseClock(event.file)) {
        return usageError("events line " + std::to_string(event.line) +
                          ": clock wants YYYY-MM-DD HH:MM:SS, not \"" + event.file + "\"");
      }
      clock = event.file;
    }
  }
  if (s.speed == "max") {
    pace.unlimited = true;
  } else if (!s.speed.empty()) {
    auto value = parseSpeed(s.speed);
    if (!value) return usageError(speedProblem(s.speed));
    pace.speed = *value;
  }
  if (!clock.empty()) {
    auto start = parseClock(clock);
    if (!start) return usageError("--clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" + clock + "\"");
    pace.clockStart = *start;
  } else if (!headless) {
    pace.clockStart = localCivilNow();
  }
  // A recorded window session runs on the emulated clock, so a headless replay sees the same.
  pace.emulatedClock = !recordPath.empty() && !headless;
  zavo::setPacing(pace);

  zavo::EventFeed feed(std::move(eventList));
  feed.shotFolder = startFolder;
  // Drive C: is the working folder, so the change of folder comes before any drive is mapped.
  if (auto status = enterWorkingFolder(dir)) return *status;
  for (const std::string& mapping : s.drives) {
    if (!isDriveValue(mapping)) return usageError("--drive wants L=DIR, not \"" + mapping + "\"");
    fs::path folder = startFolder / mapping.substr(2);
    if (!fs::is_directory(folder)) return usageError("--drive " + mapping + ": no such folder");
    zavo::mapDrive(mapping[0], folder);
  }
  if (!transcriptPath.empty() && !zavo::openTranscript((startFolder / transcriptPath).string()))
    return usageError("cannot write transcript " + transcriptPath);
  if (!wavPath.empty() && !zavo::startWavRecording((startFolder / wavPath).string()))
    return usageError("cannot write WAV file " + wavPath);
  if (!recordPath.empty() &&
      !zavo::startRecording((startFolder / recordPath).string(), formatClock(pace.clockStart),
                            pace.unlimited ? zavo::kDefaultSpeed : pace.speed))
    return usageError("cannot write recording " + recordPath);

  std::unique_ptr<zavo::Backend> backend;
  if (headless) {
    backend = std::make_unique<zavo::HeadlessBackend>(std::move(feed));
  } else {
#ifdef ZAVO_HAVE_SDL
    zavo::WindowOptions window;
    window.scale = s.scale;
    window.fullscreen = s.fullscreen;
    window.integerScaling = s.integerScaling;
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
  int status = zavo::runZavo();
  // A file that was asked for and is not whole must not pass for a good run.
  const auto failed = [&](const std::string& what, const std::string& name) {
    std::fprintf(stderr, "zavo: the %s %s could not be written completely\n", what.c_str(),
                 name.c_str());
    if (status == 0 || status == 2) status = kOutputFailed;
  };
  if (!zavo::finishRecording()) failed("recording", recordPath);
  if (!zavo::finishWavRecording()) failed("WAV file", wavPath);
  if (!zavo::closeTranscript()) failed("transcript", transcriptPath);
  zavo::setBackend(nullptr);
  backend.reset();
  return status;
}
