#include "console/events/events.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "console/input/codepage437.h"
#include "console/input/keynames.h"

namespace zavo {

namespace {

template <typename Number = int>
Number parseInt(std::string_view text, int line, const char* what) {
  Number value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    malformedLine(line, std::string("bad ") + what + " \"" + std::string(text) + "\"");
  }
  return value;
}

// Splits "word rest of line" at the first blank.
std::pair<std::string_view, std::string_view> splitWord(std::string_view text) {
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {text, {}};
  return {text.substr(0, blank), text.substr(blank + 1)};
}

std::string_view trimmedRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// What the line parsers share: where the line's events go, whether input now comes together
// at a recording's poll, and whether the events proper have begun.
struct Parsing {
  std::deque<InputEvent>& events;
  bool& together;
  bool begun;
};

// One line's parser gets its words after the keyword and an event that knows its line.
using LineParser = void (*)(std::string_view args, InputEvent event, Parsing& parsing);

int buttonOf(std::string_view name, int line) {
  if (name == "left") return 1;
  if (name == "right") return 2;
  malformedLine(line, "unknown button \"" + std::string(name) + "\"");
}

// A button, with Shift held when it is written shift+left or shift+right.
void readButton(std::string_view name, InputEvent& event) {
  constexpr std::string_view kShift = "shift+";
  event.shift = name.starts_with(kShift);
  if (event.shift) name.remove_prefix(kShift.size());
  event.button = buttonOf(name, event.line);
}

void readPoint(std::string_view args, InputEvent& event) {
  auto [xs, ys] = splitWord(args);
  if (ys.find(' ') != std::string_view::npos) malformedLine(event.line, "too many numbers");
  event.x = parseInt(xs, event.line, "x");
  event.y = parseInt(ys, event.line, "y");
}

void parseMove(std::string_view args, InputEvent event, Parsing& parsing) {
  event.kind = InputEvent::Kind::move;
  readPoint(args, event);
  parsing.events.push_back(event);
}

// "click X Y", or "click shift X Y" for a click with Shift held.
void parseClick(std::string_view args, InputEvent event, Parsing& parsing) {
  auto [first, rest] = splitWord(args);
  event.shift = first == "shift";
  parseMove(event.shift ? rest : args, event, parsing);
  event.button = 1;
  event.x = event.y = 0;
  event.kind = InputEvent::Kind::down;
  parsing.events.push_back(event);
  event.kind = InputEvent::Kind::up;
  parsing.events.push_back(event);
}

void parseDown(std::string_view args, InputEvent event, Parsing& parsing) {
  event.kind = InputEvent::Kind::down;
  readButton(args, event);
  parsing.events.push_back(event);
}

void parseUp(std::string_view args, InputEvent event, Parsing& parsing) {
  event.kind = InputEvent::Kind::up;
  readButton(args, event);
  parsing.events.push_back(event);
}

// "wheel N", or "wheel shift N" for a turn with Shift held. Any other form (a word for the
// direction, "Shift", "shift+3") names both.
void parseWheel(std::string_view args, InputEvent event, Parsing& parsing) {
  event.kind = InputEvent::Kind::wheel;
  auto [first, rest] = splitWord(args);
  event.shift = first == "shift";
  const std::string_view steps = event.shift ? rest : args;
  auto [end, ec] = std::from_chars(steps.data(), steps.data() + steps.size(), event.wheel);
  if (ec != std::errc() || end != steps.data() + steps.size() || event.wheel == 0) {
    malformedLine(event.line, "wheel wants N or shift N, N the steps (up positive, not 0), not \"" +
                                  std::string(args) + "\"");
  }
  parsing.events.push_back(event);
}

void parseKey(std::string_view args, InputEvent event, Parsing& parsing) {
  event.kind = InputEvent::Kind::key;
  const auto keyText = keyTextOfName(args);
  if (!keyText) {
    malformedLine(event.line,
                  "unknown key \"" + std::string(args) + "\"; keys are " + validKeyNames());
  }
  event.key = *keyText;
  parsing.events.push_back(event);
}

// The bytes of the UTF-8 character at text[i]: its lead and the continuation bytes after it, as
// many as the lead asks for and there are (a byte that leads nothing stands alone).
std::string_view utf8Character(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const size_t wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  size_t length = 1;
  while (length < wanted && i + length < text.size() &&
         (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
    ++length;
  return text.substr(i, length);
}

// Bytes as "\xHH" each, for a message.
std::string hexBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text += "\\x";
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

// Each character one key, blanks included. The file is UTF-8, as an editor writes it: a
// character beyond ASCII is the key of its PC character, and one the PC lacks (or bytes that
// are no UTF-8) would be typed as nothing, so the line is refused instead.
void parseType(std::string_view args, InputEvent event, Parsing& parsing) {
  event.kind = InputEvent::Kind::key;
  for (size_t i = 0; i < args.size();) {
    const std::string_view character = utf8Character(args, i);
    i += character.size();
    if (static_cast<unsigned char>(character[0]) < 0x80) {
      event.key = std::string(character);
    } else {
      event.key = utf8ToCodePage437(character);
      if (event.key.size() != 1) {
        malformedLine(event.line, "type: the bytes " + hexBytes(character) +
                                      " are not UTF-8 for a character of the PC's code page 437");
      }
    }
    parsing.events.push_back(event);
  }
}

void parsePaste(std::string_view args, InputEvent event, Parsing& parsing) {
  event.kind = InputEvent::Kind::paste;
  event.key = pasteTextOfLine(args, event.line);
  if (event.key.empty()) malformedLine(event.line, "paste needs a text");
  parsing.events.push_back(event);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void parseWait(std::string_view args, InputEvent event, Parsing& parsing) {
  parsing.together = false;
  event.kind = InputEvent::Kind::wait;
  event.ms = parseInt(args, event.line, "milliseconds");
  if (event.ms < 0) malformedLine(event.line, "negative wait");
  parsing.events.push_back(event);
}

void parseShot(std::string_view args, InputEvent event, Parsing& parsing) {
  event.kind = InputEvent::Kind::shot;
  if (args.empty()) malformedLine(event.line, "shot needs a file name");
  // A shot is always a PNG picture; a name without the ending would hide that from whoever
  // opens it, and is most often a name typed short.
  std::string ending(args.substr(args.size() - std::min<size_t>(args.size(), 4)));
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ending != ".png") {
    malformedLine(event.line, "shot " + std::string(args) + " needs a name ending in .png");
  }
  event.file = std::string(args);
  parsing.events.push_back(event);
}

void parsePoll(std::string_view args, InputEvent event, Parsing& parsing) {
  event.kind = InputEvent::Kind::poll;
  event.poll = parseInt<int64_t>(args, event.line, "poll number");
  if (event.poll < 0) malformedLine(event.line, "negative poll number");
  parsing.together = true;
  parsing.events.push_back(event);
}

// The run's settings, as a recording saw them, come only before the first event.
void checkBeforeEvents(const char* word, const InputEvent& event, const Parsing& parsing) {
  if (parsing.begun) malformedLine(event.line, std::string(word) + " only before the first event");
}

void parseClock(std::string_view args, InputEvent event, Parsing& parsing) {
  checkBeforeEvents("clock", event, parsing);
  event.kind = InputEvent::Kind::clock;
  event.clock = std::string(args);
  parsing.events.push_back(event);
}

void parseSpeed(std::string_view args, InputEvent event, Parsing& parsing) {
  checkBeforeEvents("speed", event, parsing);
  event.kind = InputEvent::Kind::speed;
  if (args == "max") {
    event.speed = kUnlimitedSpeed;
  } else {
    event.speed = parseInt<int64_t>(args, event.line, "speed");
    if (event.speed <= 0) malformedLine(event.line, "speed must be positive");
  }
  parsing.events.push_back(event);
}

// A recording's last line: the status its session ended with, for the replay to end with.
void parseEnd(std::string_view args, InputEvent event, Parsing& parsing) {
  event.kind = InputEvent::Kind::end;
  event.status = parseInt(args, event.line, "status");
  if (event.status < 0 || event.status > 255) malformedLine(event.line, "status from 0 to 255");
  parsing.events.push_back(event);
}

struct LineKind {
  std::string_view word;
  LineParser parse;
  bool keepsBlanks;  // the rest of the line as it is, blanks at its end included
};

constexpr LineKind kLineKinds[] = {
    {"move", parseMove, false},  {"click", parseClick, false}, {"down", parseDown, false},
    {"up", parseUp, false},      {"key", parseKey, false},     {"type", parseType, true},
    {"paste", parsePaste, true}, {"wait", parseWait, false},   {"shot", parseShot, false},
    {"poll", parsePoll, false},  {"clock", parseClock, false}, {"speed", parseSpeed, false},
    {"end", parseEnd, false},    {"wheel", parseWheel, false},
};

// The mistakes people make most in a hand-written file, each told plainly rather than as an
// unknown event: an indented line, a tab between the words, another language's comment mark.
void checkLineShape(std::string_view line, int number) {
  const auto told = [number](const std::string& what) {
    throw EventsError("events line " + std::to_string(number) + " " + what);
  };
  const char first = line.front();
  if (first == ' ' || first == '\t') {
    const char* blank = first == ' ' ? "a blank" : "a tab";
    const size_t text = line.find_first_not_of(" \t");
    if (line[text] == '#')
      told(std::string("starts with ") + blank +
           ": a comment's # must be "
           "the line's first character");
    told(std::string("starts with ") + blank +
         ": the event's word must be the line's first "
         "character, as in \"key enter\"");
  }
  auto [word, args] = splitWord(line);
  if (word.find('\t') != std::string_view::npos) {
    told("has a tab after its word: the words of a line are parted by one blank");
  }
  if (word.starts_with(";") || word.starts_with("//")) {
    told(std::string("is no event: a comment starts with #, not ") +
         (word.starts_with(";") ? ";" : "//"));
  }
}

void parseLine(std::string_view line, int number, Parsing& parsing) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() == '#') return;
  if (line.find_first_not_of(" \t") == std::string_view::npos) return;
  checkLineShape(line, number);
  auto [word, args] = splitWord(line);
  for (const LineKind& kind : kLineKinds) {
    if (kind.word != word) continue;
    InputEvent event{};
    event.line = number;
    event.together = parsing.together;
    const std::string_view words = kind.keepsBlanks ? args : trimmedRight(args);
    if (!kind.keepsBlanks && words.find('\t') != std::string_view::npos) {
      malformedLine(number, "a tab between the words; they are parted by one blank");
    }
    kind.parse(words, event, parsing);
    return;
  }
  malformedLine(number, "unknown event \"" + std::string(word) + "\"");
}

bool isSetting(const InputEvent& event) {
  return event.kind == InputEvent::Kind::clock || event.kind == InputEvent::Kind::speed;
}

}  // namespace

std::string pasteTextOfLine(std::string_view args, int line) {
  std::string text;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != '\\') {
      text += args[i];
      continue;
    }
    const char next = i + 1 < args.size() ? args[i + 1] : '\0';
    ++i;
    switch (next) {
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 't':
        text += '\t';
        break;
      case '\\':
        text += '\\';
        break;
      case 'x': {
        const int high = i + 1 < args.size() ? hexDigit(args[i + 1]) : -1;
        const int low = i + 2 < args.size() ? hexDigit(args[i + 2]) : -1;
        if (high < 0 || low < 0) malformedLine(line, "\\x needs two hex digits");
        text += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        malformedLine(line, "unknown escape in a paste; escapes are \\n \\r \\t \\\\ \\xHH");
    }
  }
  return text;
}

std::string pasteLineOfText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else if (c == '\\') {
      line += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 15];
    } else {
      line += c;
    }
  }
  // Blanks at the end of a line are kept, but an editor may not keep them: written as bytes.
  size_t blanks = 0;
  while (blanks < line.size() && line[line.size() - 1 - blanks] == ' ') ++blanks;
  line.resize(line.size() - blanks);
  for (size_t k = 0; k < blanks; ++k) line += "\\x20";
  return line;
}

void malformedLine(int line, const std::string& what) {
  throw EventsError("events line " + std::to_string(line) + ": " + what);
}

EventsReader::EventsReader(std::string text)
    : text_(std::make_shared<const std::string>(std::move(text))) {}

EventsReader EventsReader::ofFile(const std::filesystem::path& path) {
  if (path.empty()) throw EventsError("--events needs a file name");
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) {
    throw EventsError("events file " + path.string() + " is a folder");
  }
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in) {
    throw EventsError("cannot read events file " + path.string() + ": " + std::strerror(errno));
  }
  if (std::filesystem::is_regular_file(status)) {
    EventsReader reader;
    reader.path_ = path;
    reader.file_ = std::move(in);
    return reader;
  }
  std::ostringstream text;
  text << in->rdbuf();
  return EventsReader(std::move(text).str());
}

EventsReader EventsReader::again() const {
  if (!path_.empty()) return ofFile(path_);
  EventsReader reader;
  reader.text_ = text_;
  return reader;
}

bool EventsReader::nextText(std::string& line) {
  if (file_) return static_cast<bool>(std::getline(*file_, line));
  if (!text_ || at_ >= text_->size()) return false;
  const size_t end = std::min(text_->find('\n', at_), text_->size());
  line.assign(*text_, at_, end - at_);
  at_ = end + 1;
  return true;
}

bool EventsReader::readLine(std::deque<InputEvent>& into) {
  const size_t before = into.size();
  Parsing parsing{into, together_, begun_};
  for (std::string line; into.size() == before && nextText(line);) {
    ++number_;
    parseLine(line, number_, parsing);
  }
  for (size_t i = before; i < into.size(); ++i) {
    if (!isSetting(into[i])) begun_ = true;
  }
  return into.size() > before;
}

std::vector<InputEvent> parseEvents(std::string_view text) {
  EventsReader reader{std::string(text)};
  std::deque<InputEvent> events;
  while (reader.readLine(events)) {
  }
  return {events.begin(), events.end()};
}

}  // namespace zavo
