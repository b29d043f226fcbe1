#include "shell/options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>

#include "console/clock.h"
#include "console/events/events.h"
#include "desktop/state.h"
#include "shell/keylist.h"

namespace zavo {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxScale = 8;

// ---- What the config file's values must look like ---------------------------------------

// A setting's check of its config file value, beside CLI11's own checks of what it reads. It is
// kept inactive, so that the command line has CLI11's checks and messages alone; the look at
// the config file runs a copy. It gives what the setting wants, or nothing when the value is
// fine.
constexpr const char* kConfigCheck = "config file value";

CLI::Validator configCheck(std::function<std::string(const std::string&)> problem) {
  CLI::Validator check([problem](std::string& value) { return problem(value); }, "", kConfigCheck);
  check.active(false);
  return check;
}

std::string trimmed(std::string text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// Double and single quotes, and backticks for a value that holds both of those.
bool isQuote(char c) {
  return c == '"' || c == '\'' || c == '`';
}

std::string unquoted(const std::string& text) {
  if (text.size() >= 2 && isQuote(text.front()) && text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What a quoted value wants: its closing quote, and nothing after it.
std::optional<std::string> quotingProblem(const std::string& name, const std::string& raw) {
  if (raw.empty() || !isQuote(raw.front())) return std::nullopt;
  const size_t close = raw.find(raw.front(), 1);
  if (close == std::string::npos) return name + ": the value's closing quote is missing";
  if (close + 1 != raw.size()) {
    return name + ": nothing may follow the closing quote (comments are whole lines)";
  }
  return std::nullopt;
}

// CLI11's reading of the file, made to agree with the check of it below: a byte-order mark at
// its start skipped, a '#' within a value kept (comments are whole lines), backticks a quote.
class ConfigFileReader : public CLI::ConfigBase {
 public:
  ConfigFileReader() { comment('\0'); }
  std::vector<CLI::ConfigItem> from_config(std::istream& input) const override {
    char start[kByteOrderMark.size()];
    if (!input.read(start, sizeof start) ||
        std::string_view(start, sizeof start) != kByteOrderMark) {
      input.clear();
      input.seekg(0);
    }
    std::vector<CLI::ConfigItem> read = CLI::ConfigBase::from_config(input);
    for (CLI::ConfigItem& item : read) {
      for (std::string& value : item.inputs) {
        if (!value.empty() && value.front() == '`') value = unquoted(value);
      }
    }
    return read;
  }
};

bool isFlagValue(const std::string& text) {
  for (const char* word : {"true", "false", "1", "0", "yes", "no", "on", "off"}) {
    if (text == word) return true;
  }
  return false;
}

std::string scaleProblem(const std::string& value) {
  if (value.size() == 1 && value[0] >= '1' && value[0] <= '0' + kMaxScale) return {};
  return "wants 1 to " + std::to_string(kMaxScale);
}

std::string volumeProblem(const std::string& value) {
  if (!value.empty() && value.size() <= 3 &&
      value.find_first_not_of("0123456789") == std::string::npos && std::stoi(value) <= 100)
    return {};
  return "wants 0 to 100";
}

std::string scrollbackProblem(const std::string& value) {
  const bool digits = !value.empty() && value.size() <= 7 &&
                      value.find_first_not_of("0123456789") == std::string::npos;
  if (digits && std::stol(value) <= kMaxScrollbackLines) return {};
  return "wants 0 to " + std::to_string(kMaxScrollbackLines) + " lines";
}

std::string speedValueProblem(const std::string& value) {
  if (value == "max" || speedOfText(value)) return {};
  return "wants a number from 1 to " + std::to_string(kMaxSpeed) + ", or max";
}

std::string driveProblem(const std::string& value) {
  return isDriveMapping(value) ? std::string() : "wants L=DIR";
}

// The configurable options: the settings a config file may have.
std::vector<CLI::Option*> settingsOf(CLI::App& app) {
  return app.get_options([](CLI::Option* option) { return option->get_configurable(); });
}

std::string settingNames(CLI::App& app) {
  std::string names;
  for (const CLI::Option* setting : settingsOf(app)) {
    names += (names.empty() ? "" : ", ") + setting->get_lnames().front();
  }
  return names;
}

CLI::Option* settingNamed(CLI::App& app, const std::string& name) {
  for (CLI::Option* setting : settingsOf(app)) {
    if (setting->get_lnames().front() == name) return setting;
  }
  return nullptr;
}

// What the setting's own check says of one value (nothing when it has none).
std::string checkedValue(CLI::Option& setting, const std::string& value) {
  try {
    CLI::Validator check = *setting.get_validator(kConfigCheck);
    check.active(true);
    std::string copy = value;
    return check(copy);
  } catch (const CLI::OptionNotFound&) {
    return {};
  }
}

bool hasConfigCheck(CLI::Option& setting) {
  try {
    setting.get_validator(kConfigCheck);
    return true;
  } catch (const CLI::OptionNotFound&) {
    return false;
  }
}

// A setting that takes many values: one, or a [list] of them.
std::optional<std::string> listProblem(CLI::Option& setting, const std::string& name,
                                       const std::string& raw) {
  const std::string wanted = setting.get_type_name();
  if (raw.size() >= 2 && raw.front() == '[' && raw.back() == ']') {
    const std::string inside = trimmed(raw.substr(1, raw.size() - 2));
    if (inside.empty()) return name + " wants at least one " + wanted;
    std::stringstream items(inside);
    for (std::string item; std::getline(items, item, ',');) {
      if (!checkedValue(setting, unquoted(trimmed(item))).empty()) return name + " wants " + wanted;
    }
    return std::nullopt;
  }
  if (checkedValue(setting, unquoted(raw)).empty()) return std::nullopt;
  return name + " wants " + wanted + " or [\"" + wanted + "\", ...]";
}

// What is wrong with one `name = value` line of the config file, if anything.
std::optional<std::string> configLineProblem(CLI::App& app, const std::string& name,
                                             const std::string& raw) {
  CLI::Option* setting = settingNamed(app, name);
  if (auto problem = quotingProblem(name, raw)) return problem;
  const std::string value = unquoted(raw);
  if (setting && setting->get_expected_max() == 0) {  // a flag
    if (isFlagValue(value)) return std::nullopt;
    return name + " wants true or false";
  }
  const bool many = setting && setting->get_expected_max() > 1;
  if (setting && !many && hasConfigCheck(*setting)) {
    const std::string problem = checkedValue(*setting, value);
    if (problem.empty()) return std::nullopt;
    return name + " " + problem;
  }
  if (auto problem = quotingProblem(name, raw)) return problem;
  // CLI11 splits a value at its blanks unless it is quoted.
  if (raw.find_first_of(" \t") != std::string::npos && !isQuote(raw.front()) &&
      raw.front() != '[') {
    return name + ": a value with blanks wants double quotes";
  }
  if (!setting) return "unknown setting \"" + name + "\" (settings: " + settingNames(app) + ")";
  if (many) return listProblem(*setting, name, raw);
  return std::nullopt;
}

// CLI11 reads the file; this looks at it first, so that a bad line is named by its number.
std::optional<std::string> configFileProblem(CLI::App& app, const fs::path& file) {
  std::ifstream in(file);
  if (!in) return "cannot read config file " + file.string() + ": " + std::strerror(errno);
  int number = 0;
  std::map<std::string, int> given;  // each setting's line
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (number == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    line = trimmed(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const std::string where = file.string() + " line " + std::to_string(number) + ": ";
    const size_t equals = line.find('=');
    if (line[0] == '[' || equals == std::string::npos) {
      return where + "not a \"name = value\" setting: " + line;
    }
    const std::string name = trimmed(line.substr(0, equals));
    if (auto problem = configLineProblem(app, name, trimmed(line.substr(equals + 1)))) {
      return where + *problem;
    }
    // A list adds up over its lines; any other setting given twice is a slip to point out,
    // not one to settle by taking either.
    const auto [first, isNew] = given.emplace(name, number);
    if (!isNew && settingNamed(app, name)->get_expected_max() <= 1) {
      return where + name + " is given twice (first on line " + std::to_string(first->second) + ")";
    }
  }
  return std::nullopt;
}

// The config file the command line names, else the user's where it exists.
std::optional<std::string> configProblem(CLI::App& app, const std::vector<std::string>& args,
                                         const std::optional<fs::path>& userConfig) {
  std::optional<fs::path> named;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--config" && i + 1 < args.size()) named = args[i + 1];
    if (args[i].starts_with("--config=")) named = args[i].substr(9);
  }
  std::error_code error;
  if (named) return configFileProblem(app, *named);
  if (userConfig && fs::exists(*userConfig, error)) return configFileProblem(app, *userConfig);
  return std::nullopt;
}

// ---- The config file written, and the help --------------------------------------------------

std::string quotedForConfig(const std::string& text) {
  if (text.find('"') == std::string::npos) return '"' + text + '"';
  if (text.find('\'') == std::string::npos) return '\'' + text + '\'';
  return '`' + text + '`';
}

std::string configText(const Options& s, const std::string& where) {
  std::string text = "# zavo settings (" + where + "); the command line wins over them\n";
  text += s.scale ? "scale=" + std::to_string(s.scale) + "\n"
                  : "# scale=2   (unset: the largest that fits the display)\n";
  text += std::string("fullscreen=") + (s.fullscreen ? "true" : "false") + "\n";
  text += std::string("integer-scaling=") + (s.integerScaling ? "true" : "false") + "\n";
  text += "volume=" + std::to_string(s.volume) + "\n";
  text += std::string("mute=") + (s.mute ? "true" : "false") + "\n";
  text += std::string("pause-on-focus-loss=") + (s.pauseOnFocusLoss ? "true" : "false") + "\n";
  text += s.screenshotDir.empty()
              ? "# screenshot-dir=\"/path/to/folder\"   (unset: the working folder)\n"
              : "screenshot-dir=" + quotedForConfig(s.screenshotDir) + "\n";
  text += "screenshot-scale=" + std::to_string(s.screenshotScale) + "\n";
  text += "speed=" + (s.speed.empty() ? std::to_string(kDefaultSpeed) : s.speed) + "\n";
  text += "scrollback=" + std::to_string(s.scrollback) + "\n";
  text += std::string("alternate-scroll=") + (s.alternateScroll ? "true" : "false") + "\n";
  text += "contact=" + quotedForConfig(s.contact.empty() ? DesktopSettings{}.contact : s.contact) +
          "\n";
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

// The sections after the options, in the manual page's order: keys, events file, files, exit
// status.
std::string helpFooter(const std::string& configWhere, const std::string& settings) {
  return "\nKeys (in the window; F12, Alt+F12, Ctrl+F12, Pause and Alt+Enter never reach the\n"
         "program):\n" +
         keysHelpText() +
         "\n"
         "On the desktop: click a menu title, then an entry; drag windows by their title bars;\n"
         "  prompts are edited with Backspace and ended with Enter.\n"
         "\n"
         "Events file (--events), one line each, its word first; a line starting with # is a\n"
         "comment:\n"
         "  move X Y | down left|right | up left|right | click X Y\n"
         "  (down shift+left, up shift+right, click shift X Y: with Shift held)\n"
         "  wheel N | wheel shift N (N steps, up positive, not 0)\n"
         "  key NAME (a character, enter esc tab backspace space up down left right home end\n"
         "           pgup pgdn ins del f1-f12, any case, after ctrl+ alt+ shift+ if wanted;\n"
         "           ctrl+break)\n"
         "  type TEXT | paste TEXT | wait MS | shot FILE.png\n"
         "  poll N (what follows reaches the program at its Nth poll; --record writes these)\n"
         "  clock YYYY-MM-DD HH:MM:SS | speed N|max (a recording's settings, before any event)\n"
         "  end STATUS (a recording's last line: the run ends there with the recorded status)\n"
         "\n"
         "Files:\n"
         "  Config file: " +
         configWhere + "\n    (" + settings +
         " as name=value lines;\n"
         "    the command line wins; --write-config prints one)\n"
         "  The window's size, place and full screen: $XDG_STATE_HOME/zavo/window\n"
         "    (~/.local/state/zavo/window), unless --scale or --fullscreen is given.\n"
         "  zavo.dat, in the working folder: the colour scheme, replaced whole by Change Colors.\n"
         "  Without --dir, zavo starts in the current folder if it holds zavo.dat, else in its\n"
         "    own working folder, $XDG_DATA_HOME/zavo (~/.local/share/zavo), made from the\n"
         "    samples.\n"
         "\n"
         "Exit status: 0 ended by itself, 1 fatal error report, 2 events ran out,\n"
         "  3 a --transcript, --wav, --record or --video file or a shot could not be written,\n"
         "  4 ended over a picture it cannot show, 64 bad command line, config file or\n"
         "  events file, 70 an error of the host zavo did not expect, 128+N signal N.\n";
}

// ---- The options ---------------------------------------------------------------------------

// Every option of the command line; the configurable ones are the config file's settings.
CLI::Option* defineOptions(CLI::App& app, Options& o, bool& writeConfig) {
  app.add_flag("--headless", o.headless, "no window and no audio device; input from --events")
      ->configurable(false);
  auto* events = app.add_option("--events", o.eventsPath, "feed input from an events file")
                     ->type_name("FILE")
                     ->configurable(false);
  app.add_option("--transcript", o.transcriptPath, "write every text the console prints")
      ->type_name("FILE")
      ->configurable(false);
  app.add_option("--dir", o.dir, "change to DIR before starting (the working folder)")
      ->type_name("DIR")
      ->configurable(false);
  app.add_option("--speed", o.speed,
                 "pacing in work units a second (1 to " + std::to_string(kMaxSpeed) +
                     "), or max (default " + std::to_string(kDefaultSpeed) + ")")
      ->type_name("N|max")
      ->check(configCheck(speedValueProblem));
  app.add_option("--clock", o.clock, "the clock's start, \"YYYY-MM-DD HH:MM:SS\"")
      ->type_name("\"DATE TIME\"")
      ->configurable(false);
  app.add_option("--video", o.videoPath,
                 "write the session as a film: .gif (exact colours, no sound), or .mkv, .mp4, "
                 ".webm (lossless, 60 frames a second, with the speaker)")
      ->type_name("FILE")
      ->configurable(false);
  app.add_option("--wav", o.wavPath, "render all sound to a WAV file")
      ->type_name("FILE")
      ->configurable(false);
  app.add_option("--record", o.recordPath, "write the session's input as an exact events file")
      ->type_name("FILE")
      ->configurable(false);
  app.add_option("--drive", o.drives, "map drive letter L: to a host folder (L=DIR)")
      ->type_name("L=DIR")
      ->check(configCheck(driveProblem));
  app.add_option("--contact", o.contact, "the contact address on the error screen and welcome")
      ->type_name("TEXT");
  app.add_option("--scale", o.scale, "window size as a multiple of 640x480 (1 to 8)")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxScale))
      ->check(configCheck(scaleProblem));
  app.add_option("--scrollback", o.scrollback,
                 "lines of the terminal's history (0 to " + std::to_string(kMaxScrollbackLines) +
                     ", default " + std::to_string(kDefaultScrollbackLines) + ")")
      ->type_name("N")
      ->check(CLI::Range(0, kMaxScrollbackLines))
      ->check(configCheck(scrollbackProblem));
  app.add_flag("--alternate-scroll,!--no-alternate-scroll", o.alternateScroll,
               "the wheel sends the cursor keys in full-screen programs that do not take the "
               "mouse (default on)");
  app.add_flag("--fullscreen", o.fullscreen, "start in full screen (Alt+Enter toggles)");
  app.add_flag("--integer-scaling", o.integerScaling, "scale the picture by whole numbers only");
  app.add_option("--volume", o.volume, "the window's sound level, 0 to 100 (default 100)")
      ->type_name("N")
      ->check(CLI::Range(0, 100))
      ->check(configCheck(volumeProblem));
  app.add_flag("--mute", o.mute, "start with the sound off (Ctrl+F12 toggles)");
  app.add_flag("--pause-on-focus-loss", o.pauseOnFocusLoss,
               "pause while the window does not have the focus");
  app.add_option("--screenshot-dir", o.screenshotDir,
                 "where F12 saves screenshots (default the working folder)")
      ->type_name("DIR");
  app.add_option("--screenshot-scale", o.screenshotScale,
                 "F12 pictures at N times 640x480, 4:3 (default 1: the mode's own size)")
      ->type_name("N")
      ->check(CLI::Range(1, kMaxScale))
      ->check(configCheck(scaleProblem));
  app.add_option("--init", o.initDir, "make a working folder DIR from the samples, and end")
      ->type_name("DIR")
      ->configurable(false);
  app.add_flag("--write-config", writeConfig, "print the current settings as a config file")
      ->configurable(false);
  return events;
}

CommandLine ended(int status, std::string text) {
  CommandLine line;
  line.end = status;
  line.text = std::move(text);
  return line;
}

}  // namespace

bool isDriveMapping(const std::string& text) {
  return text.size() >= 3 && text[1] == '=' && std::isalpha(static_cast<unsigned char>(text[0]));
}

CommandLine readCommandLine(const std::vector<std::string>& args,
                            const std::optional<fs::path>& userConfig) {
  CommandLine line;
  CLI::App app{"ZAVO: a small graphical desktop shell", "zavo"};
  const std::string version = "zavo " ZAVO_VERSION;
  app.set_version_flag("--version", version);
  bool writeConfig = false;
  const CLI::Option* events = defineOptions(app, line.options, writeConfig);
  const std::string configWhere =
      userConfig ? userConfig->string() : "$XDG_CONFIG_HOME/zavo/zavo.ini";
  app.config_formatter(std::make_shared<ConfigFileReader>());
  app.set_config("--config", userConfig ? userConfig->string() : "",
                 "read settings from this file (default " + configWhere + ")")
      ->type_name("FILE");
  app.footer(helpFooter(configWhere, settingNames(app)));

  if (auto problem = configProblem(app, args, userConfig)) return ended(kUsageError, *problem);
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    return ended(kEndedItself, app.help());
  } catch (const CLI::CallForVersion&) {
    return ended(kEndedItself, version + "\n");
  } catch (const CLI::ParseError& error) {
    return ended(kUsageError, error.what());
  }
  line.options.eventsGiven = events->count() > 0;
  for (const std::string& arg : args) {
    if (arg.starts_with("--scale") || arg == "--fullscreen") line.options.placeGiven = true;
  }
  if (writeConfig) return ended(kEndedItself, configText(line.options, configWhere));
  return line;
}

std::optional<std::string> pacingOf(const Options& o, PacingSettings& pace) {
  if (o.speed == "max") {
    pace.unlimited = true;
  } else if (!o.speed.empty()) {
    const auto speed = speedOfText(o.speed);
    if (!speed) return speedProblem(o.speed);
    pace.speed = *speed;
  }
  if (!o.clock.empty()) {
    const auto start = civilSecondsOfText(o.clock);
    if (!start) return "--clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" + o.clock + "\"";
    pace.clockStart = *start;
  } else if (!o.headless) {
    pace.clockStart = hostCivilNow();
  }
  // A recorded window session runs on the emulated clock, so a headless replay sees the same.
  pace.emulatedClock = !o.recordPath.empty() && !o.headless;
  return std::nullopt;
}

}  // namespace zavo
