#include "console/input/keyboard.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "console/display/text.h"
#include "console/hook.h"
#include "console/input/codepage437.h"
#include "console/input/mouse.h"
#include "console/input/pagekeys.h"
#include "console/input/watch.h"
#include "console/machine_part.h"
#include "console/pacing.h"

namespace zavo {

namespace {

struct BufferedKey {
  std::string key;
  bool pasted = false;
  std::string text;  // pasted: the character (UTF-8)

  bool operator==(const BufferedKey&) const = default;
};

// A key typed behind a paste, or a paste (pasteableText), from `at` on.
struct QueuedInput {
  std::string key;
  std::string paste;
  size_t at = 0;

  bool operator==(const QueuedInput&) const = default;
};

struct KeyboardState {
  std::deque<BufferedKey> buffer;  // at most kKeyBufferSize
  std::deque<QueuedInput> queue;   // the pastes still entering, and the keys typed after them
  size_t keysQueued = 0;           // the typed keys among them

  bool operator==(const KeyboardState&) const = default;
};

MachinePart<KeyboardState> KeyboardPart{"keyboard buffer", MachineLayer::input};
KeyboardState& Keyboard = KeyboardPart.value;

// The length of the UTF-8 character its lead byte begins (pasteableText holds only whole ones).
size_t characterLength(char lead) {
  const auto c = static_cast<unsigned char>(lead);
  return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// The PC key of a pasted character: none for the symbols of the control codes.
std::string pcKeyOfPasted(std::string_view character) {
  if (character == "\r" || character == "\t") return std::string(character);
  size_t at = 0;
  const int code = codePage437Of(nextUtf8Point(character, at));
  if (code < 0x20 || code == 0x7F) return {};
  return std::string(1, static_cast<char>(code));
}

BufferedKey nextPastedKey(QueuedInput& paste) {
  const size_t length =
      std::min(characterLength(paste.paste[paste.at]), paste.paste.size() - paste.at);
  std::string character = paste.paste.substr(paste.at, length);
  paste.at += length;
  std::string key = pcKeyOfPasted(character);
  return {std::move(key), true, std::move(character)};
}

// The buffer is topped up from the queue whenever a key leaves it.
void refillBuffer() {
  while (Keyboard.buffer.size() < size_t(kKeyBufferSize) && !Keyboard.queue.empty()) {
    QueuedInput& front = Keyboard.queue.front();
    if (front.paste.empty()) {
      Keyboard.buffer.push_back({std::move(front.key), false, {}});
      --Keyboard.keysQueued;
      Keyboard.queue.pop_front();
      continue;
    }
    Keyboard.buffer.push_back(nextPastedKey(front));
    if (front.at >= front.paste.size()) Keyboard.queue.pop_front();
  }
}

BufferedKey takeKey() {
  BufferedKey key = std::move(Keyboard.buffer.front());
  Keyboard.buffer.pop_front();
  refillBuffer();
  return key;
}

// Pasted characters that type no PC key are the terminal's alone: the console's readers pass
// over them.
void dropUntypable() {
  while (!Keyboard.buffer.empty() && Keyboard.buffer.front().key.empty()) takeKey();
}

// Ctrl+Break: what is left of the pastes goes, the keys typed behind them stay.
void dropPastes() {
  std::erase_if(Keyboard.buffer, [](const BufferedKey& key) { return key.pasted; });
  std::erase_if(Keyboard.queue, [](const QueuedInput& input) { return !input.paste.empty(); });
  refillBuffer();
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Waits (polling) until a key is in the buffer and takes it out.
std::string waitForKey() {
  for (;;) {
    pollInput(PollSite("waitForKey"));
    dropUntypable();
    if (!Keyboard.buffer.empty()) return takeKey().key;
  }
}

// The buttons the line editor's listener last heard: a move with a button held is no press.
struct LineEditorMouse {
  int heardButtons = 0;

  bool operator==(const LineEditorMouse&) const = default;
};
MachinePart<LineEditorMouse> LineEditorMousePart{"line editor's mouse", MachineLayer::input};
int& HeardButtons = LineEditorMousePart.value.heardButtons;

void mouseAtLineEditor(int x, int y, int buttons, int wheel) {
  if (wheel != 0 && PageKeys.wheel) PageKeys.wheel(wheel);
  if ((buttons & ~HeardButtons) != 0 && PageKeys.pressed) PageKeys.pressed();
  HeardButtons = buttons;
  if (wheel == 0 && PageKeys.mouse) PageKeys.mouse(x, y, buttons);
}

// While the line editor runs, the wheel goes to PageKeys.wheel as it turns, a press to
// PageKeys.pressed and every move and button to PageKeys.mouse, in their order among the keys. The
// driver hears them only at the editor's polls, so that what they draw never meets the editor's
// echo.
struct MouseHeard {
  HookScope<MouseListener> listening;
  MouseHeard() {
    HeardButtons = Mouse.buttons;
    if ((PageKeys.wheel || PageKeys.pressed || PageKeys.mouse) && !Mouse.listener)
      listening = HookScope<MouseListener>(Mouse.listener, mouseAtLineEditor);
  }
};

// The answer of the line editor as a text field, or nothing when it must be asked again:
// a comma outside double quotes, or something after the closing quote.
// A command line's own quotes (python3 -c "print(1, 2)") keep their commas: only a comma
// outside every pair of double quotes separates answers.
bool hasCommaOutsideQuotes(std::string_view text) {
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) return true;
  }
  return false;
}

std::optional<std::string> fieldOf(std::string_view line) {
  std::string_view answer = trimBlanks(line);
  if (!answer.empty() && answer.front() == '"') {
    std::string_view inside = answer.substr(1);
    size_t close = inside.find('"');
    if (close == std::string_view::npos) return std::string(inside);
    if (!trimBlanks(inside.substr(close + 1)).empty()) return std::nullopt;
    return std::string(inside.substr(0, close));
  }
  if (hasCommaOutsideQuotes(answer)) return std::nullopt;
  return std::string(answer);
}

}  // namespace

bool returnKey(std::string_view key) {
  if (key.empty() || Keyboard.buffer.size() >= size_t(kKeyBufferSize)) return false;
  Keyboard.buffer.push_back({std::string(key), false, {}});
  return true;
}

bool pushKey(std::string_view key) {
  if (key.empty()) return false;
  noteInputArrived();
  if (Watch.key) Watch.key(key);
  if (key == extendedKey(0)) {  // Ctrl+Break: ahead of everything
    dropPastes();
    if (Keyboard.buffer.size() >= size_t(kKeyBufferSize)) return false;
    Keyboard.buffer.push_front({std::string(key), false, {}});
    return true;
  }
  if (key.empty() || Keyboard.queue.empty()) return returnKey(key);
  if (Keyboard.keysQueued >= kPasteQueueSize) return false;
  Keyboard.queue.push_back({std::string(key), {}, 0});
  ++Keyboard.keysQueued;
  return true;
}

std::string pasteableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      i += c == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      out += '\r';
      continue;
    }
    const size_t from = i;
    const char32_t point = nextUtf8Point(text, i);
    const bool control = point < 0x20 || (point >= 0x7F && point <= 0x9F);
    if (point == char32_t(-1) || (control && point != '\t')) continue;
    out.append(text.substr(from, i - from));
  }
  return out;
}

std::string pastedKeys(std::string_view text) {
  const std::string pasteable = pasteableText(text);
  std::string keys;
  for (size_t at = 0; at < pasteable.size();) {
    const size_t length = std::min(characterLength(pasteable[at]), pasteable.size() - at);
    keys += pcKeyOfPasted(std::string_view(pasteable).substr(at, length));
    at += length;
  }
  return keys;
}

void pasteText(std::string_view text) {
  if (text.empty()) return;
  noteInputArrived();
  if (Watch.paste) Watch.paste(text);
  std::string pasteable = pasteableText(text);
  if (pasteable.empty()) return;
  Keyboard.queue.push_back({{}, std::move(pasteable), 0});
  refillBuffer();
}

bool keyWaiting() {
  return !Keyboard.buffer.empty();
}

bool pastedKeyNext() {
  return !Keyboard.buffer.empty() && Keyboard.buffer.front().pasted;
}

void clearKeyBuffer() {
  Keyboard = {};
}

std::string extendedKey(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

std::string pollKey() {
  pollInput(PollSite("pollKey"));
  dropUntypable();
  if (Keyboard.buffer.empty()) return {};
  return takeKey().key;
}

PolledKey pollKeyAndOrigin() {
  pollInput(PollSite("pollKeyAndOrigin"));
  if (Keyboard.buffer.empty()) return {};
  BufferedKey key = takeKey();
  return {std::move(key.key), key.pasted, std::move(key.text)};
}

// The key that ends the wait is taken out of the buffer: "press any key" means that key and no
// more, so it never turns up later as the first character of an answer.
void sleepSeconds(float seconds) {
  const double start = clockSeconds();
  for (;;) {
    if (seconds > 0 && Keyboard.buffer.empty()) skipWaitPolls(start, seconds);
    pollInput(PollSite("sleepSeconds"));
    dropUntypable();
    if (!Keyboard.buffer.empty()) {
      takeKey();
      return;
    }
    if (seconds > 0 && clockSeconds() - start >= seconds) return;
  }
}

// The line editor of the console: printable characters (32-255) are echoed and kept, Backspace
// takes the last one back, Esc clears the whole line, Enter ends it; extended keys and other
// control characters are ignored. A line holds at most 255 characters.
std::string readConsoleLine() {
  constexpr size_t kLongestLine = 255;
  std::string line;
  MouseHeard mouse;
  for (;;) {
    std::string key = waitForKey();
    if (PageKeys.take && PageKeys.take(key)) continue;
    if (key.size() != 1) continue;  // extended keys
    const unsigned char c = static_cast<unsigned char>(key[0]);
    if (c == 13) {
      printLine("");
      return line;
    }
    if (c == 8 || c == 27) {
      const size_t keep = c == 8 && !line.empty() ? line.size() - 1 : 0;
      while (line.size() > keep) {
        line.pop_back();
        backspaceCursor();
      }
      continue;
    }
    if (c < 32 || line.size() >= kLongestLine) continue;
    line.push_back(static_cast<char>(c));
    printText(key);
  }
}

std::string inputField(std::string_view prompt, bool questionMark) {
  for (;;) {
    printText(prompt);
    if (questionMark) printText("? ");
    if (auto field = fieldOf(readConsoleLine())) return *field;
    printLine("Redo from start");
  }
}

}  // namespace zavo
